#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/singleton_manager.h"
#include "data/fwd.h"
#include "engine/async/observable.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "engine/text/date_time.h"
#include "protocol/fwd.h"

namespace kest {

class KeEntryMeta;
struct KeTableCharShowData;
struct KeTableCharStatData;

// Everything that belongs to one login. The next login replaces it whole, so nothing of one account reaches another.
// data/fwd.h says which header defines each holder.
struct KeAccountData {
  KeAccountData();

  // Null before the first login, and again after a soft restart, which drops the whole account.
  Ref<KeUserData> User;
  Ref<KeCharData> MainChar;

  // One entry for each job, opened or not; MainChar is one of them.
  List<Ref<KeCharData>> MainCharAllList;
  List<Ref<JobProto>> MainCharJobList;
  List<Ref<KeCharData>> SubChars;
  List<Ref<HomeCharImageProto>> HomeCharImageList;
  // The outfits chosen in the lobby while the player edits them, one to a companion: copies that HomeCharImageList
  // takes, and the server hears of, when the lobby closes. A choice raises HomeCharChosen.
  List<Ref<HomeCharImageProto>> HomeCharImageChoices;
  Ref<KeCharacterCollectionData> CharacterCollection;
  Ref<KeCharacterCollectionData> PartyList;
  Ref<KePartyData> Party;
  Ref<KeDeckGroupData> Deck;
  Ref<KeRelationData> RelationData;
  Ref<KeEduPointData> EduPoint;

  Ref<KeEquipData> Equip;
  Ref<KeMaterialData> Material;
  Ref<KeJewelData> Jewel;
  Ref<KeEquipPieceData> EquipPiece;
  Ref<KeCharPieceData> CharPiece;
  Ref<KeCharPieceExchangeData> CharPieceExchange;

  Ref<KeNewMarkData> NewMark;
  Ref<KeUserSetting> UserSetting;
  Ref<KeMissionData> Mission;
  Ref<KeAchieveData> Achieve;
  Ref<KeStarterMissionData> StarterMission;
  Ref<KeTimeMissionData> TimeMission;
  Ref<KeAttendanceBasic> AttendanceBasic;
  Ref<KeAttendanceSpecial> AttendanceSpecial;
  Ref<KeAttendanceMemorialData> AttendanceMemorial;

  Ref<KeAlbaData> AlbaData;
  Ref<KeDayDungeonData> DayDungeon;
  Ref<KeDefenseWarData> DefenseWar;
  Ref<KeEventMainData> EventMainData;
  Ref<KeEventMainStory> EventMainStory;
  Ref<KeEventBanner> EventBanner;
  Ref<KeEventShopData> EventShopData;
  Ref<KeEventDungeonData> EventDungeon;

  Ref<KeGachaData> Gacha;
  Ref<KeShopRefresh> ShopRefresh;
  Ref<KeShopPeriod> ShopPeriod;
  Ref<KeShopPackage> ShopPackage;
  Ref<KeShopBanner> ShopBanner;
  Ref<KeShopTrigger> ShopTrigger;
  Ref<KeShopPass> ShopPass;
  Ref<KeVipBenefit> VipBenefit;
  List<Ref<ShopVendorProto>> ShopVendorList;

  Ref<KeGuildData> Guild;
  Ref<KeGuildWarData> GuildWar;
  Ref<KeGuildRaidData> GuildRaidData;
  Ref<KeLandWarData> LandWar;
  Ref<KeExploreProgressData> Explore;
  List<Ref<SimpleGuildMemberProto>> SimpleGuildMember;
  List<Ref<GuildWarMatchProto>> m_GuildWarInfos = nullptr;
  bool IsApplyGuild = false;

  // The guild's schedule, in Unix seconds.
  std::int64_t GuildExploreEndAt = 0;
  bool GuildExploreClosed = false;
  std::int64_t GuildNextRoundReadyAt = 0;
  GuildWarRoundType GuildNextRoundType{};
  std::int64_t GuildRaidEndAt = 0;

  // The last story cleared in each group; group 0 is the main story.
  List<Ref<StoryModeProto>> StoryClearList;
  List<int> RelationStoryClearIDList;
  // The highest floor of the tower cleared, 0 for none. Set it through SetTrialTowerMetaID.
  int TrialTowerMetaID = 0;
  // Keeps it to the floors that the tables have.
  void SetTrialTowerMetaID(int metaId);
  Ref<NoticeProto> RealTimeNotice;
  // The push channel's secret.
  std::string TokenId;

  // The server's time and the device's at login, both on the server's zone.
  DateTime LastServerNow;
  DateTime LastLoggedInAt;
  int ServerTimeZone = 0;
  // On the base zone: the day of the year of the last refill, and its weekday (Sunday is 0).
  int TokenRefreshAt = 0;
  int DayOfWeek = 0;
  DateTime PartyRaidBaseAt;
  DateTime PvpBaseAt;

  // The piece an equipment tooltip shows, with its rows: the tooltip fills it through SetTooltipEquipData and reads
  // it back at once. No other screen reads it.
  Ref<TooltipItemEquipData> TooltipEquipData;
  // The idle hunt's running battle, stored by its loading; the battle windows and the fast battle read it.
  Ref<HuntBattleStartRes> MainBattleRes;
  // The collection book's favourites while the player edits them. The book reads it, and tells its cards.
  List<int> DummyFavoriteList;
  // A boss's first clear of the stage that asks for a store rating leaves the ask pending until a popup chain makes it.
  bool IsStoreReviewGuideOpen = false;
};

// The root of the player's data. The server decides; this is the client's copy, and nothing here sends a request.
class KeDataManager : public KeSingletonManager<KeDataManager>, public KeAccountData {
 public:
  KeDataManager();

  // False, with an error logged and nothing changed, when the response lacks the user or a usable main character.
  [[nodiscard]] bool OnLogin(Ref<UserLoginRes> res);
  void OnUnloadGame() override;

  // The session.
  bool HasPlatformID() const;
  std::string LoadPlatformID() const;
  void SavePlatformID(const std::string& platformId);
  int SelectedServerIdx() const;
  void UserExperienceEvent(std::string_view eventType, std::string_view paramVal);
  void SetTimeScale(float timeScale);

  // Levels. A lost battle changes nothing.
  void UpdateLv(const List<Ref<LevelChangeBaseProto>>& changes);
  void UpdateLv(int level, std::int64_t exp, int avatarId, Ref<CharProto> mainCharInfo,
                const List<Ref<CharProto>>& subCharInfo);
  // The first level that the list reaches, or 0.
  int IsLevelUp(const List<Ref<LevelChangeBaseProto>>& changes) const;
  void SetBattleResult(Ref<DayDungeonStartRes> res);
  void SetBattleResult(Ref<PartyRaidBattleStartRes> res);
  void SetBattleResult(Ref<PartyRaidSoloBattleStartRes> res);
  void SetBossBattleResult(Ref<BossBattleStartRes> res);

  // Characters. Each gives the character concerned, or null.
  void UpdateMainCharAllList();
  Ref<KeCharData> AddMainChar(Ref<CharProto> character, Ref<JobProto> job);
  Ref<KeCharData> ChangedMainCharJob(JobType jobType);
  // Updates the entry of that job, which need not be the current one.
  Ref<KeCharData> UpdateMainChar(Ref<CharProto> character);
  void UpdateCharMainSkl(ActiveSkillSetType eSklType, const List<int>& listSklId);
  // A sub-character that is not owned yet is added.
  Ref<KeCharData> UpdateChar(Ref<CharProto> character);
  Ref<KeCharData> GetCharByProto(Ref<CharProto> character) const;
  // Any id of the main character gives her current job.
  Ref<KeCharData> GetCharById(int charId) const;
  int HomeCharId() const;
  // Toggles the id.
  void SetDummyFavoriteList(int charID);
  // A companion joined or took a new job: her first outfit is stored and chosen, unless she has one.
  void AddHomeCharImage(int charId);
  // The lobby's choice for her, or null.
  Ref<HomeCharImageProto> HomeCharImageChoice(int charId) const;
  // Swaps her between her two outfits in the lobby's choices.
  void FlipHomeCharImage(int charId);

  static Ref<KeTableCharStatData> GetCharStat(int charId, int mainJobId);
  static Ref<KeTableCharShowData> GetCharShow(int charId, int jobId, int avatarId = 0);
  static Ref<KeTableCharShowData> GetSubCharShow(int charId);
  static Ref<KeTableCharShowData> GetCharShowByAge(int charId, int jobId, AgeType ageType);

  // Parties. The main character always counts towards the battle point.
  std::int64_t GetPartyBattlePoint(PartyType eParty) const;
  // Whether an open slot is empty although a character is left over.
  bool IsEmptyPartySet(const List<int>& partySet) const;
  // Whether saving this party would change nothing.
  bool IsExistPartySet(PartyType partyType, const List<int>& partySet) const;

  // Stories.
  void SetClearStoryInfoList(const List<Ref<StoryModeProto>>& list);
  void SetSingleClearStoryInfo(Ref<StoryModeProto> story);
  bool IsClearStoryInfo(int groupId, int storyId) const;
  // Announces the next main story, once, when its requirements are met.
  void CheckNextMainStoryOpen();
  void SetCleaRelationStoryIDList(const List<int>& list) { RelationStoryClearIDList = list; }
  void SetClearRelationStory(int storyId);
  bool IsClearRelationStory(int storyId) const { return RelationStoryClearIDList.Contains(storyId); }
  bool IsExistNewRelationStory() const;

  // The hunt. ClearHuntID is the stage to play next, which is the last one once all are cleared.
  static int ClearHuntID();
  // Keeps the idle hunt's battle in play; one on another hunting ground raises Events->HuntGroundChanged.
  void SetMainBattle(Ref<HuntBattleStartRes> res);
  static bool IsBossStage(int huntId);
  void SetBattleStatistic(Ref<HuntStatisticsProto> statistics);

  // Raises every ticket to its daily allowance, as the server does at the start of the day.
  void TodayRefresh();
  // Null when that ticket needs no refill.
  Ref<TokenChangeProto> GetRefreshTokenData(TokenType tokenType) const;

  // The guild. No record means no guild. Each raises Events->GuildChanged.
  void UpdateGuild(Ref<GuildProto> guild);
  // Any member's record: hers is kept, and whoever's it is, the guild's members have changed.
  void UpdateGuildMember(Ref<GuildMemberProto> member);
  void UpdateSimpleGuildMember(const List<Ref<SimpleGuildMemberProto>>& protoData);
  // One put out of the guild walks the hall no more.
  void RemoveSimpleGuildMember(std::int64_t memberIdx);
  void UpdateGuildSchedule(Ref<GuildInfoRes> res);
  void SetGuildOut();

  // Shops.
  std::int64_t GetOwnAsset(CostType costType, int costItem = 0, bool useTotal = true) const;
  void SetShopTriggerList(const List<Ref<ShopTriggerChangeBaseProto>>& changes);
  // The first visit of the black market that has not ended, or null.
  Ref<ShopVendorProto> GetShopVendor() const;
  void AddShopVendor(Ref<ShopVendorProto> vendor);

  void OnAchieveMissionInfo(Ref<AchieveMissionInfoRes> res);
  // The achievements and missions of an answer; without any, still tells that the goals moved.
  void UpdateGoals(Ref<AchieveMissionProto> goals);
  void SetTooltipEquipData(Ref<KeEquipItemData> equip);

  // Where the features listen. It outlives every login.
  const Ref<KeDataEvents> Events;

  // What the title sets.
  Ref<KeEntryMeta> EntryMeta;
  int AssetBundleNo = 0;
  List<Ref<ServerProto>> ServerList;
  List<Ref<ServerProto>> ServerListUser;
  Ref<ServerProto> SelectServer;
  std::string PlatformId;
  bool IsIOSReview = false;
  // The names typed on the naming panel, which texts use until the account exists.
  std::string TypedFatherName;
  std::string TypedDaughterName;

  bool IsSessionInvalid = false;
  // The server found the client too old: the title stops before its download, and the store page is offered.
  bool IsBadClientRevision = false;
  // Set while a platform screen pauses the game, so that the pause schedules no notifications.
  bool SkipLocalPush = false;
  // The safe display: whether its switch is offered, and whether it is on.
  bool EnableSubwayModeSetting = false;
  bool IsSubwayMode = false;

  // What the idle hunt yields in an hour.
  ReactiveProperty<int> StatisticsExp;
  ReactiveProperty<int> StatisticsGold;

 protected:
  void Initialize() override;
};

}  // namespace kest
