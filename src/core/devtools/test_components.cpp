/*
 * Drives each test component from its Start, with most of the waiting done in routines or tasks.
 * In the effect tool, Attack and Skill bundle a move's settings for Play, which shows the effect,
 * starts the animation and hands the damage timing to the routine Hits, while Update rounds,
 * stores and shows the tuned values every frame. The two decoding tests share one generated login
 * answer: JsonTest decodes it straight from memory, and JsonWebRequestTest writes it to a file
 * first and fetches it again for every round.
 */
#include "core/devtools/test_components.h"

#include <cmath>

#include "core/debug.h"
#include "core/utils/transform_utils.h"
#include "engine/animation/skeleton.h"
#include "engine/async/clock.h"
#include "engine/async/stopwatch.h"
#include "engine/async/wait.h"
#include "engine/audio/audio_source.h"
#include "engine/input/input.h"
#include "engine/io/files.h"
#include "engine/io/http.h"
#include "engine/io/preferences.h"
#include "engine/records/codec.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/scene/world.h"
#include "engine/text/format.h"
#include "engine/video/video_player.h"
#include "protocol/core/account.h"

namespace kest {
namespace {

constexpr char kIdle[] = "Idle";
constexpr char kDamage[] = "Damage";
constexpr char kDefaultAttack[] = "AtkEnd_01";
constexpr char kDefaultSkill[] = "AtkEndSkill_01";
// The names under which the preferences hold the two hit times. Under other names, times that were
// already tuned would no longer be found.
constexpr char kAtkHitKey[] = "AtkHitTime";
constexpr char kSklHitKey[] = "SklHitTime";
constexpr int kFramesBeforeDecoding = 3;
// Some twelve thousand characters, as a player well into the game has.
constexpr int kSampleEntries = 50;
constexpr Key kAttackKey = static_cast<Key>('a');
constexpr Key kSkillKey = static_cast<Key>('s');

// Anywhere in the scene.
Handle<Node> FindInScene(std::string_view name) {
  // Root by root, so when several trees have a node of that name, the one under the earliest root
  // wins.
  for (const Handle<Node> root : World::Roots()) {
    if (const Handle<Node> found = KeTransformUtils::SearchTransform(root, name)) return found;
  }
  return nullptr;
}

// To whole tenths or hundredths, halves to even.
float RoundTo(float value, float unit) { return static_cast<float>(std::nearbyint(value / unit) * unit); }

std::string FramePrefix() { return std::to_string(Clock::FrameCount()); }

}  // namespace

KEST_REGISTER(FX_testTool, Component) {
  KEST_FIELDS(AtkHit2, AtkHit3, SklHit2, SklHit3, atackAniName, skillAniName);
  // The test scene's; the tool does what it can without them.
  KEST_OPTIONAL_FIELDS(bg, Chracter, Enemy, FX_Atk_Use, FX_Skl_Use, FX_Atk_Hit, FX_Skl_Hit, m_txSpeed, m_txAtkHit,
                       m_txSklHit);
  KEST_HANDLERS(Attack, Skill, ChangeSpeed, ChangeAtkHitTime, ChangeSklHitTime, ChangeBg, OnBtnFlip);
}

void FX_testTool::Start() {
  // Only empty names are filled in, so names set in the scene win over the defaults.
  if (atackAniName.empty()) atackAniName = kDefaultAttack;
  if (skillAniName.empty()) skillAniName = kDefaultSkill;
  chrPos = FindInScene("Chr");
  enemyPos = FindInScene("Enemy");
  PosL = FindInScene("PosL");
  PosR = FindInScene("PosR");
  // They keep the two starting places.
  if (PosL && chrPos) PosL->SetLocalPosition(chrPos->LocalPosition());
  // Flip places the fighters by these two markers, so the positions have to be copied before the
  // first flip moves anyone.
  if (PosR && enemyPos) PosR->SetLocalPosition(enemyPos->LocalPosition());
  // The axes are the same nodes as Chracter and Enemy, so mirroring an axis in Flip mirrors the
  // whole fighter.
  chracterAxis = Chracter;
  enemyAxis = Enemy;
  // The stored times replace the constructor's 0.5. Update writes them back every frame, so the
  // tuning carries over to the next run.
  SklHitTime = Preferences::GetFloat(kSklHitKey);
  AtkHitTime = Preferences::GetFloat(kAtkHitKey);
  // Takes the background to be showing at the start, so that the first ChangeBg hides it.
  bgChk = true;
  HideEffects();
  // Includes inactive children, so a skeleton that is hidden when the scene starts is found too.
  if (Chracter) charSkelAni = Chracter->GetInChildren<Skeleton>(Include::Inactive);
  if (Enemy) enemySkelAni = Enemy->GetInChildren<Skeleton>(Include::Inactive);
}

// The keys, and the roundings and stored times of the controls, every frame whether or not they were used.
void FX_testTool::Update() {
  if (Input::WasKeyPressed(kAttackKey)) Attack();
  if (Input::WasKeyPressed(kSkillKey)) Skill();
  // Keeps repeated steps from piling up float error. It also means that a change of less than half
  // a unit is undone: 1.0 raised by 0.04 is 10.4 tenths, which rounds back to 1.0. The time scale
  // belongs to the whole game, so a value set elsewhere is rounded as well.
  Clock::SetTimeScale(RoundTo(Clock::TimeScale(), 0.1f));
  AtkHitTime = RoundTo(AtkHitTime, 0.01f);
  SklHitTime = RoundTo(SklHitTime, 0.01f);
  Preferences::SetFloat(kAtkHitKey, AtkHitTime);
  Preferences::SetFloat(kSklHitKey, SklHitTime);
  ShowValues();
}

void FX_testTool::ShowValues() const {
  // The decimals match the rounding in Update, tenths for the speed and hundredths for the times,
  // so the text shows the value in use.
  if (m_txSpeed) m_txSpeed->SetText(Format("Play Speed: {0:F1}", Clock::TimeScale()));
  if (m_txAtkHit) m_txAtkHit->SetText(Format("AtkHit :{0:F2}", AtkHitTime));
  if (m_txSklHit) m_txSklHit->SetText(Format("SklHit:{0:F2}", SklHitTime));
}

// The Move refers to the animation's name instead of copying it, which works because the name is a
// member and the Move lasts only for the call to Play.
void FX_testTool::Attack() { Play({FX_Atk_Use, FX_Atk_Hit, atackAniName, {AtkHitTime, AtkHit2, AtkHit3}}); }
void FX_testTool::Skill() { Play({FX_Skl_Use, FX_Skl_Hit, skillAniName, {SklHitTime, SklHit2, SklHit3}}); }

void FX_testTool::Play(const Move& move) {
  // Hides all four effects first, so that nothing of the other move stays on screen, and a
  // repeated move has its effect switched off and on again.
  HideEffects();
  SetActiveIfAny(move.use, true);
  if (charSkelAni) charSkelAni->SetAnimation(0, move.animation, false);
  aniName = move.animation;
  // Ends the hits still to come from the previous move, which would otherwise land in the middle
  // of this one.
  hits.Stop();
  // The routine outlives the Move, so it is given the handle and the times by value.
  hits = StartRoutine(Hits(move.hit, move.times[0], move.times[1], move.times[2]));
}

// The times count from the start of the move, so each wait is the difference from the hit before:
// 0.5, 0.8 and 1.2 wait 0.5, then 0.3, then 0.4 seconds. They must therefore rise. A second time
// of 0 ends the routine, so a third one is then left out whatever its value. The hit effect is
// switched on once, with the first hit.
Routine FX_testTool::Hits(Handle<Node> hit, float first, float second, float third) {
  const auto damage = [this] {
    if (enemySkelAni) enemySkelAni->SetAnimation(0, kDamage, false);
  };
  co_await Delay(first);
  damage();
  SetActiveIfAny(hit, true);
  if (second == 0) co_return;
  co_await Delay(second - first);
  damage();
  if (third == 0) co_return;
  co_await Delay(third - second);
  damage();
}

void FX_testTool::HideEffects() const {
  for (const Handle<Node>& effect : {FX_Atk_Use, FX_Skl_Use, FX_Atk_Hit, FX_Skl_Hit}) SetActiveIfAny(effect, false);
}

void FX_testTool::ChangeSpeed(float step) { Clock::SetTimeScale(std::max(Clock::TimeScale() + step, 0.0f)); }

void FX_testTool::ChangeBg() {
  SetActiveIfAny(bg, !bgChk);
  bgChk = !bgChk;
}

// The positions follow i, but the scales are mirrored on every call, so calls have to alternate
// between 1 and 0, as OnBtnFlip makes them do.
void FX_testTool::Flip(int i) {
  flipChk = i == 1;
  if (chrPos && enemyPos && PosL && PosR) {
    chrPos->SetLocalPosition((i == 1 ? PosR : PosL)->LocalPosition());
    enemyPos->SetLocalPosition((i == 1 ? PosL : PosR)->LocalPosition());
  }
  if (chracterAxis && enemyAxis) {
    // One scale serves both fighters, so they end up facing opposite ways: from {1, 1} the
    // character goes to {-1, 1} and the enemy takes {1, 1}. The enemy's own former scale plays no
    // part.
    const Vec2 before = chracterAxis->Scale();
    chracterAxis->SetScale({-before.x, before.y});
    enemyAxis->SetScale(before);
  }
  // Turned half round about the upright axis, which in the plane is a mirror.
  for (const Handle<Node>& effect : {FX_Atk_Use, FX_Skl_Use, FX_Atk_Hit, FX_Skl_Hit}) {
    if (effect) effect->SetScale({-effect->Scale().x, effect->Scale().y});
  }
}

KEST_REGISTER(SkeletonAniTest, Component) { KEST_FIELDS(AniName); }

void SkeletonAniTest::Start() {
  skelAni = Get<Skeleton>();
  // The skeleton may sit on a node above the one that takes the tap.
  if (!skelAni) skelAni = GetNode()->GetInParents<Skeleton>();
}

void SkeletonAniTest::OnPointerDown(const PointerEvent&) {
  // A tap while another animation is on the track is ignored, so quick taps neither restart it nor
  // queue it up.
  if (!skelAni || AniName.empty() || skelAni->CurrentName(0) != kIdle) return;
  skelAni->SetAnimation(0, AniName, false);
  // Idle waits behind the animation on the same track and loops. Once it plays, CurrentName gives
  // Idle again and the next tap gets through.
  skelAni->AddAnimation(0, kIdle, true, 0);
}

KEST_REGISTER(AsyncTaskTest, Component) {}

// The lambda captures nothing and takes the task as a parameter, so its coroutine doesn't depend
// on the temporary lambda, which is gone after the statement.
void AsyncTaskTest::Start() {
  KeDebug::Log(FramePrefix() + "| Start #1 ");
  const Task<std::string> greeting = Greeting();
  // Never runs: the greeting ends cancelled.
  Task<> continuation = [](Task<std::string> task) -> Task<> { KeDebug::Log(co_await task); }(greeting);
  KeDebug::Log(Format("{0}", continuation.IsDone() ? "the continuation has ended" : "the continuation waits"));
  KeDebug::Log(FramePrefix() + "| Start #2 ");
}

Task<std::string> AsyncTaskTest::Greeting() {
  KeDebug::Log(FramePrefix() + "| Hi #1 ");
  // What follows runs in a later frame, so Start has returned before the cancellation comes.
  co_await NextFrame();
  CompletionSource<> cancelled;
  cancelled.SetCancelled();
  co_await cancelled.GetTask();
  KeDebug::Log(FramePrefix() + "| Hi #2");
  co_return "Hello";
}

KEST_REGISTER(VideoPlayTest, Component) { KEST_FIELDS(image, videoToPlay); }

Routine VideoPlayTest::PlayVideo() {
  co_await EndOfFrame();
  videoPlayer = GetNode()->Add<VideoPlayer>();
  audioSource = GetNode()->Add<AudioSource>();
  videoPlayer->SetClip(videoToPlay);
  // The loop below looks once a frame for as long as preparing takes. Sound and texture are
  // connected after it and before Play.
  videoPlayer->Prepare();
  while (!videoPlayer->IsPrepared()) co_await NextFrame();
  videoPlayer->audio = audioSource;
  image->SetTexture(videoPlayer->TargetTexture());
  videoPlayer->Play();
  KeDebug::Log("Playing Video");
  while (videoPlayer->IsPlaying()) {
    // The cast drops the fraction, so 3.9 is logged as 3, and the same number comes every frame
    // until the next whole one.
    KeDebug::LogWarning(Format("Video Time: {0}", static_cast<int>(videoPlayer->Time())));
    co_await NextFrame();
  }
  KeDebug::Log("Done Playing Video");
}

KEST_REGISTER(JsonTest, Component) {}

const std::string& JsonTest::Sample() {
  // Built on the first call and then kept, so the reference stays good and later calls cost next
  // to nothing.
  static const std::string sample = [] {
    std::string chars, equips, materials, pieces;
    for (int i = 0; i < kSampleEntries; ++i) {
      // Doubled braces come out as single ones, and {0} puts a comma before each entry but the
      // first. For i = 1 this adds a comma and an entry with char_id 1002, lv 11 and exp 1000.
      chars += Format(R"({0}{{"char_id":{1},"lv":{2},"exp":{3},"awaken_lv":1,"love_point":0,"skill_lv":[1,1,1]}})",
                      i ? "," : "", 1001 + i, 10 + i, 1000 * i);
      // The level runs from 1 to 9 and starts over: i = 8 gives 9, i = 9 gives 1.
      equips += Format(R"({0}{{"equip_idx":{1},"item_id":{2},"lv":{3},"enchant":0,"char_id":0,"lock":false}})",
                       i ? "," : "", 90000 + i, 30001 + i, 1 + i % 9);
      materials += Format(R"({0}{{"item_id":{1},"count":{2}}})", i ? "," : "", 40001 + i, 3 * i + 1);
      pieces += Format(R"({0}{{"item_id":{1},"count":{2}}})", i ? "," : "", 50001 + i, i % 7);
    }
    // The pieces fill two lists, equip_pieces and char_pieces. The party's ids are those of the
    // first five characters generated above.
    return Format(R"({{"user_info":{{"user_idx":1,"user_name":"Tester","lv":30,"exp":12345,"gold":987654,"dia":321,)"
                  R"("clear_hunt_id":42,"last_hunt_reward_at":1700000000}},)"
                  R"("main_char_info":{{"char_id":1,"job":1,"lv":30,"avatar_id":0}},"sub_char_info":[{0}],)"
                  R"("equips":[{1}],"materials":[{2}],"equip_pieces":[{3}],"char_pieces":[{3}],)"
                  R"("emoticons":[1,2,3,4,5],"party_info":{{"party":[1001,1002,1003,1004,1005]}},)"
                  R"("current_server_time":1700000000}})",
                  chars, equips, materials, pieces);
  }();
  return sample;
}

Routine JsonTest::Run() {
  for (int i = 0; i < kFramesBeforeDecoding; ++i) co_await NextFrame();
  const Stopwatch stopwatch;
  // No wait inside the loop, so all the rounds run within one frame and hold it up until they are
  // done.
  for (int i = 0; i < kRounds; ++i) records::Decode<LoginRes>(Sample());
  // The time is for a debugger to read.
  [[maybe_unused]] const std::int64_t milliseconds = stopwatch.ElapsedMilliseconds();
}

KEST_REGISTER(JsonWebRequestTest, Component) {}

Routine JsonWebRequestTest::Run() {
  const std::filesystem::path file = DataFolder() / kFileName;
  // Written once, before the stopwatch starts, so the time covers only reading back and decoding.
  WriteFile(file, JsonTest::Sample());
  for (int i = 0; i < kFramesBeforeDecoding; ++i) co_await NextFrame();
  const Stopwatch stopwatch;
  for (int i = 0; i < kRounds; ++i) {
    // Each request is awaited before the next one starts, and the stopwatch runs on through the
    // waits.
    const HttpResponse response = co_await SendHttp({.url = FileUrl(file)});
    if (const Ref<LoginRes> decoded = records::Decode<LoginRes>(response.body)) CheckObject(*decoded);
  }
  [[maybe_unused]] const std::int64_t milliseconds = stopwatch.ElapsedMilliseconds();
}

}  // namespace kest
