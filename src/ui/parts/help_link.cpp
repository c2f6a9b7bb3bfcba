/*
 * Opens a web page from the HelpLink table when the button on the same node is clicked. Start
 * subscribes to the button, and the address is looked up at the click, so it follows the language
 * in use then. A missing button or an empty address is logged instead.
 */
#include "ui/parts/help_link.h"

#include "core/debug.h"
#include "core/locale/locale.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "tables/catalogue/presentation_tables.h"
#include "tables/client/table_manager.h"
#include "ui/window/ui_features.h"

namespace kest {

KEST_REGISTER(KeHelpLink, Component) { KEST_OPTIONAL_FIELDS(IndexHelp); }

void KeHelpLink::Start() {
  const Handle<Button> button = Get<Button>();
  if (!button) return ReportUnusable();
  button->onClick.Subscribe(this, [this] { OnOpenHelpLink(); });
}

std::string KeHelpLink::GetHelpUrl() const {
  const auto row = KeTableManager::Instance().HelpLink()[IndexHelp];
  if (!row) return {};
  const GameLanguage language = KeLocale::Current().Language;
  const bool isChinese = language == GameLanguage::ChineseSimplified || language == GameLanguage::ChineseTraditional;
  // Both Chinese variants share one column; all other languages, English included, use Url_ko.
  return isChinese ? row->Url_zh_t : row->Url_ko;
}

void KeHelpLink::OnOpenHelpLink() {
  if (GetHelpUrl().empty()) return ReportUnusable();
  KeUIFeatures::ShowWebPage(GetHelpUrl());
}

void KeHelpLink::ReportUnusable() const { KeDebug::LogError("Help Link UIButton is Null : " + Name()); }

}  // namespace kest
