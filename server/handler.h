// All that a file in handlers/ needs, besides its records and rows. See docs/server.md.
//
//   KEST_HANDLE(EquipSlotExtendReq) {
//     const auto next = Need(call.tables.InvenEquSlot()[call.user.equip_slot_id + 1], KTResult::KTR_ESE_MAX_SLOT_ID);
//     Charge(call, CostType::DiaFreeFirst, next->ReqDia);
//     call.user.equip_slot_id = next->Id;
//     res.change_list = call.TakeChanges();
//   }
#pragma once

#include "server/call.h"
#include "server/events.h"
#include "server/registry.h"
#include "server/rules/characters.h"
#include "server/rules/holdings.h"
#include "server/rules/levels.h"
#include "server/rules/rewards.h"

// Answers a request of a logged-in player. The body has `call`, `req` and `res`; reaching its end is success.
#define KEST_HANDLE(Request) KEST_SERVER_HANDLER(Request, AddHandler, __COUNTER__)
// Adds a feature's share to the answer of another's handler, such as UserLoginReq or HomeInfoReq.
#define KEST_AFTER(Request) KEST_SERVER_HANDLER(Request, AddFollower, __COUNTER__)
// Listens for one of events.h. The body has `call` and `event`. Listeners must not rely on each other's order.
#define KEST_ON(Event) KEST_SERVER_LISTENER(Event, __COUNTER__)

#define KEST_SERVER_NAME(stem, number) stem##number
#define KEST_SERVER_HANDLER(Request, Add, n)                                                              \
  static void KEST_SERVER_NAME(Handle##Request, n)(Call&, const Request&, Request::Response&);            \
  [[maybe_unused]] static const bool KEST_SERVER_NAME(kRegistered, n) =                                   \
      Registry::Instance().Add(Request::kName, AsHandler<Request, KEST_SERVER_NAME(Handle##Request, n)>); \
  static void KEST_SERVER_NAME(Handle##Request, n)(Call & call, const Request& req, Request::Response& res)
#define KEST_SERVER_LISTENER(Event, n)                                                                    \
  static void KEST_SERVER_NAME(On##Event, n)(Call&, const Event&);                                        \
  [[maybe_unused]] static const bool KEST_SERVER_NAME(kRegistered, n) =                                   \
      Registry::Instance().AddListener(typeid(Event), AsListener<Event, KEST_SERVER_NAME(On##Event, n)>); \
  static void KEST_SERVER_NAME(On##Event, n)(Call & call, const Event& event)
