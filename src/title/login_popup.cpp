#include "title/login_popup.h"

#include "engine/scene/bindings.h"
#include "title/title_process.h"

namespace kest {

KEST_REGISTER(KeUILogin, KeUIWindow) { KEST_HANDLERS(OnBtnGuest); }

void KeUILogin::OnBtnGuest() {
  const Handle<KeTitleProcess> process = KeTitleProcess::Find();
  if (!process) return;
  process->SetLoginStatus(KeTitleProcess::ELoginStatus::LoginPlatform);
  process->CheckLoginStatus();
  Close();
}

}  // namespace kest
