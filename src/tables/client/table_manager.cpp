/*
 * Loads the client's tables through a reader function: built-in texts from the assets, the others
 * from the store on the device. The two loads are independent and each sets its own loaded flag,
 * while LoadSuccess is shared. Initialize must have run before either blackboard is asked for,
 * because it creates the engine that both come from.
 */
#include "tables/client/table_manager.h"

#include "core/singleton_making.h"
#include "engine/render/font.h"
#include "engine/resources/resources.h"
#include "tables/blackboard/blackboard.h"
#include "tables/catalogue/string_tables.h"
#include "tables/client/blackboard/game_objects.h"
#include "tables/client/store/table_stream.h"

namespace kest {

KEST_SINGLETON(KeTableManager);
namespace {

// A missing asset throws here, whereas ReadStored gives empty text for a missing file.
std::string ReadBuiltin(const std::string& tableName) {
  const std::string path = "Builtin/Table/" + tableName;
  if (auto text = Resources::Read(path + ".json")) return std::move(*text);
  throw std::runtime_error("Can't load " + path);
}

std::string ReadStored(const std::string& tableName) { return KeTableStreamReader::ReadJson(tableName + ".json"); }

}  // namespace

KeTableManager::KeTableManager()
    : m_appString(std::make_unique<KeTableAppString>(*this, KeTableAppStringData::kInfo)) {}

// Defined here because the header only declares the types that the unique_ptr members delete.
KeTableManager::~KeTableManager() = default;

void KeTableManager::Initialize() {
  m_blackboard = std::make_unique<kest::Blackboard>();
  RegisterGameObjects(*m_blackboard);
}

Blackboard KeTableManager::UntrustedBlackboard() const {
  kest::Blackboard restricted = *m_blackboard;
  // The variable is removed from the copy alone; the shared engine keeps it.
  restricted.UnsetVar(BMethodObject::kName);
  return restricted;
}

void KeTableManager::LoadBuiltinTable(GameLanguage language) { LoadBuiltinTable(language, ReadBuiltin); }

void KeTableManager::LoadTable(GameLanguage language) { LoadTable(language, ReadStored); }

void KeTableManager::LoadBuiltinTable(GameLanguage language, const KeTableReader& read) {
  // This load can only lower LoadSuccess, while LoadTable overwrites it, so a failure noted here
  // lasts until the next LoadTable.
  if (!m_appString->Load("AppString_" + EnumName(language), read)) LoadSuccess = false;
  m_isBuiltinLoaded = true;
}

void KeTableManager::LoadTable(GameLanguage language, const KeTableReader& read) {
  LoadSuccess = LoadAll(language, read);
  m_isLoaded = true;
}

void KeTableManager::ClearTable() {
  ClearAll();
  m_isLoaded = false;
}

void KeTableManager::OnUnloadGame() {
  m_isBuiltinLoaded = false;
  m_isLoaded = false;
}

void KeTableManager::PrepareGlyphs() const {
  // The three tables' texts are joined so that one Prepare call covers them.
  std::string texts;
  const auto gather = [&texts](const auto& table) {
    for (const auto& row : table) texts += row->Str;
  };
  gather(AppString());
  gather(String());
  gather(StoryString());
  Font::Prepare(texts);
}

}  // namespace kest
