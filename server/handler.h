// All that a file in handlers/ needs, besides its records and rows. See docs/server.md.
//
//   KEST_HANDLE(EquipSlotExtendReq) {
//     const auto current = Need(call.tables.InvenEquSlot()[call.user.equip_slot_id], KTResult::BadUserData);
//     Need(call.tables.InvenEquSlot()[current->Id + 1], KTResult::BadStep);
//     Charge(call, CostType::DiaFreeFirst, current->ReqDia);
//     call.user.equip_slot_id = current->Id + 1;
//     res.equip_slot_id = call.user.equip_slot_id;
//     res.change_list = call.TakeChanges();
//   }
#pragma once

#include "server/call.h"
#include "server/events.h"
#include "server/registry.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "server/server_rules/levels.h"
#include "server/server_rules/rewards.h"

// Answers a request of a logged-in player. The body has `call`, `req` and `res`; reaching its end is success. The
// function is `HandleGuildDonateReq` for `KEST_HANDLE(GuildDonateReq)`, so a debugger finds it by that name. A request
// marked `read` in its schema has `call` as a `const Reading&`, which changes nothing.
#define KEST_HANDLE(Request) KEST_SERVER_HANDLER(Request, CallFor<Request>, AddHandler, false, Handle##Request)
// Adds a feature's share to the answer of another's handler, such as UserLoginReq or HomeInfoReq.
#define KEST_AFTER(Request) \
  KEST_SERVER_HANDLER(Request, CallFor<Request>, AddFollower, false, KEST_SERVER_NAME(Follow##Request, __COUNTER__))
// Brings up to date, before a read's handlers look, what is due whatever she asks: an arena's new period, a shop's
// refresh, her mates' presence. The body has the whole `call` and `req`; what it changes is saved as a write's is.
// Her answer is then made from her account as it stands, const. Catch-ups must not rely on each other's order.
#define KEST_CATCH_UP(Request) KEST_SERVER_CATCH_UP(Request, KEST_SERVER_NAME(CatchUp##Request, __COUNTER__))
// A read whose answer tells what its own look paid her, as her share of an exploration, which only the whole call can
// take: it gets the whole call, and what it changes is saved as a write's is.
#define KEST_HANDLE_RECORDING(Request) KEST_SERVER_HANDLER(Request, Call, AddHandler, true, Handle##Request)
// Listens for one of events.h. The body has `call` and `event`. Listeners must not rely on each other's order.
#define KEST_ON(Event) KEST_SERVER_LISTENER(Event, __COUNTER__)

#define KEST_SERVER_NAME(stem, number) KEST_SERVER_JOIN(stem, number)
#define KEST_SERVER_JOIN(stem, number) stem##number
#define KEST_SERVER_HANDLER(Request, CallType, Add, isRecording, function)                 \
  static_assert(Request::kIsRead || !(isRecording), "only a read records as it looks");    \
  static void function(CallType&, const Request&, Request::Response&);                     \
  [[maybe_unused]] static const bool KEST_SERVER_NAME(kRegistered, function) =             \
      Registry::Instance().Add(Request::kName, AsHandler<Request, function>, isRecording); \
  static void function(CallType& call, const Request& req, Request::Response& res)
#define KEST_SERVER_CATCH_UP(Request, function)                                      \
  static_assert(Request::kIsRead, "only a read catches up before it looks");         \
  static void function(Call&, const Request&);                                       \
  [[maybe_unused]] static const bool KEST_SERVER_NAME(kRegistered, function) =       \
      Registry::Instance().AddCatchUp(Request::kName, AsCatchUp<Request, function>); \
  static void function(Call& call, const Request& req)
#define KEST_SERVER_LISTENER(Event, n)                                                                    \
  static void KEST_SERVER_NAME(On##Event, n)(Call&, const Event&);                                        \
  [[maybe_unused]] static const bool KEST_SERVER_NAME(kRegistered, n) =                                   \
      Registry::Instance().AddListener(typeid(Event), AsListener<Event, KEST_SERVER_NAME(On##Event, n)>); \
  static void KEST_SERVER_NAME(On##Event, n)(Call & call, const Event& event)
