#pragma once

#include "assets/asset.h"
#include "data/fwd.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeUISAlbaSubCharIcon;
class Text;
struct KeTableAlbaData;

// Several locations at once: filling and starting them, or collecting those that are done.
class KeUIAlbaEasy : public KeUIWindow {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISAlbaSubCharIcon;
  static LookupKey<KeUIAlbaEasy> PartKey() { return {}; }

 public:
  enum class EMode { Start, End };

  // `collected` is what the jobs' window does after a collection that raised no level: shows a pedlar it brought.
  void Init(EMode mode, List<Ref<AlbaProto>> dataList, std::function<void()> collected);
  void UpdateAlbaStartList(int location, List<int> charIdList);
  bool GetIsSelectedChar(int charId) const;

 private:
  void OnStart() override;
  void OnSetupView() override;
  void OnClickStart();
  void OnBtnClose() { Close(); }
  void OnClosed();
  Task<> StartAsync(List<Ref<AlbaStartProto>> starts);
  static Task<> EndAsync(Handle<KeUIAlbaEasy> window, List<int> locations, std::function<void()> collected);

  Handle<Text> txtTitle;
  Handle<Node> trItemRoot;
  Handle<Node> btnStart;
  Handle<Node> btnReward;
  Handle<Node> goDesc;

  EMode eMode = EMode::Start;
  List<Ref<AlbaProto>> listAlba;
  List<Ref<AlbaStartProto>> listAlbaSet;
  std::function<void()> onCollected;
};

// One location of the batch.
class KeUISAlbaEasyItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(Ref<KeTableAlbaData> tableAlbaData, List<int> listAlbaCharId, KeUIAlbaEasy::EMode mode);
  void OnUpdatedAlbaChar();
  void UpdateResult();

 private:
  void OnClickAutoPlace();
  List<Ref<KeCharData>> Placed() const;

  Handle<Text> txtTitle;
  Handle<Node> trStat;
  Handle<Node> trAttr;
  Handle<Node> trJob;
  Handle<Node> goGreatSuccessIcon;
  Handle<Node> goSuccessIcon;
  Handle<Node> goNoneIcon;
  Handle<Node> trRwdIconRoot;
  Handle<Node> btnAutoPlace;
  List<Handle<KeUISAlbaSubCharIcon>> arrIconChar;

  Ref<KeTableAlbaData> tableAlbaData;
  List<int> arrReqAwakenLv;
  KeUIAlbaEasy::EMode eMode = KeUIAlbaEasy::EMode::Start;
  bool isCompletedStat = false;
  bool isCompletedAttr = false;
  bool isCompletedJob = false;
};

}  // namespace kest
