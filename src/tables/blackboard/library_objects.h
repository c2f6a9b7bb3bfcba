// Expressions have no operators; these objects' methods take their place.
#pragma once

#include "tables/blackboard/value.h"

namespace kest {

class BLogicObject : public BObjectBase {
 public:
  MethodReturn CallMethod(Blackboard& blackboard, std::string_view method, BValues parameters) override;
  std::string ClassName() const override { return "Torvik.Blackboard.API.BLogicObject"; }

 private:
  static bool IsTrue(const BValue& value);
};

class BMathObject : public BObjectBase {
 public:
  MethodReturn CallMethod(Blackboard& blackboard, std::string_view method, BValues parameters) override;
};

}  // namespace kest
