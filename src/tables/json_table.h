#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/records/record.h"

namespace kest {

class KeTableSet;

// Gives the JSON text of the table with that file name (no extension). It may throw.
using KeTableReader = std::function<std::string(const std::string& tableName)>;

// Rows in file order, indexed by id. It knows its row type only by the field table, so that all tables share its code.
class KeTable {
 public:
  KeTable(const KeTableSet& owner, const records::RecordInfo& rowInfo);
  virtual ~KeTable() = default;
  KeTable(const KeTable&) = delete;
  KeTable& operator=(const KeTable&) = delete;

  // Replaces the rows; whoever holds an old one keeps it. A fault is logged. False when no row can be looked up.
  bool Load(const std::string& tableName, const KeTableReader& read);
  void Clear();

  // The rows that can be looked up: a repeated id ends the indexing.
  int Count() const { return static_cast<int>(m_map.size()); }
  bool Has(int id) const { return m_map.contains(id); }
  // What kept the last load from reading the text whole, as logged; empty when nothing did.
  const std::string& Fault() const { return m_fault; }
  // The keys of the last text that no column knows, which were passed over.
  std::uint64_t UnknownKeys() const { return m_unknownKeys; }

  using AnyRow = records::AnyRecord;
  const std::vector<AnyRow>& AnyRows() const { return m_list; }

 protected:
  const KeTableSet& Owner() const { return m_owner; }
  AnyRow RowWithId(int id) const;
  virtual void Arrange(std::vector<AnyRow>& rows) const {}

 private:
  void Parse(std::string_view json);

  const KeTableSet& m_owner;
  const records::RecordInfo& m_rowInfo;
  std::vector<AnyRow> m_list;
  std::unordered_map<int, AnyRow> m_map;
  // What the rows were parsed from, while Resources keep what they load.
  std::string m_parsedText;
  std::string m_fault;
  std::uint64_t m_unknownKeys = 0;
};

// A table as its users see it. Every query gives null, or an empty list, when nothing matches.
template <class Row>
class KeJsonTable : public KeTable {
 public:
  class Iterator {
   public:
    using value_type = Ref<Row>;
    using difference_type = std::ptrdiff_t;

    Ref<Row> operator*() const { return Typed(*position); }
    Iterator& operator++() { return ++position, *this; }
    Iterator operator++(int) { return {position++}; }
    bool operator==(const Iterator&) const = default;

    const AnyRow* position = nullptr;
  };

  using KeTable::KeTable;

  Ref<Row> operator[](int id) const { return Typed(RowWithId(id)); }
  // For the tables whose ids are the members of an enumeration.
  template <class E>
    requires std::is_enum_v<E>
  Ref<Row> operator[](E id) const {
    return (*this)[static_cast<int>(id)];
  }
  // By position in the file.
  Ref<Row> Get(int index) const {
    return static_cast<std::size_t>(index) < AnyRows().size() ? Typed(AnyRows()[index]) : nullptr;
  }

  template <class Predicate>
  Ref<Row> Find(Predicate matches) const {
    for (Ref<Row> row : *this) {
      if (matches(row)) return row;
    }
    return nullptr;
  }
  template <class Predicate>
  List<Ref<Row>> FindAll(Predicate matches) const {
    List<Ref<Row>> found;
    for (Ref<Row> row : *this) {
      if (matches(row)) found.push_back(std::move(row));
    }
    return found;
  }
  List<Ref<Row>> ToList() const {
    return FindAll([](const Ref<Row>&) { return true; });
  }

  Iterator begin() const { return {AnyRows().data()}; }
  Iterator end() const { return {AnyRows().data() + AnyRows().size()}; }

 protected:
  static Ref<Row> Typed(const AnyRow& row) { return row.template As<Row>(); }
};

}  // namespace kest
