#pragma once

#include <memory>

#include "core/singleton_manager.h"
#include "tables/table_set.h"

namespace kest {

class Blackboard;
class KeTableAppString;

// The client's tables: `KeTableManager::Instance().Character()[id]`. For texts see text.h.
class KeTableManager : public KeSingletonManager<KeTableManager>, public KeTableSet {
 public:
  KeTableManager();
  ~KeTableManager() override;

  // The texts that ship with the client, which serve before the server's tables are there.
  const KeTableAppString& AppString() const { return *m_appString; }

  // The expression engine, for expressions from the tables.
  kest::Blackboard& Blackboard() const { return *m_blackboard; }
  // The same without `$Method`, for those from anywhere else: a text's arguments, the entry meta.
  kest::Blackboard UntrustedBlackboard() const;

  // From the built-in assets, and from the store on the device.
  void LoadBuiltinTable(GameLanguage language);
  void LoadTable(GameLanguage language);
  void LoadBuiltinTable(GameLanguage language, const KeTableReader& read);
  void LoadTable(GameLanguage language, const KeTableReader& read);
  void ClearTable();
  // Has a worker render the letters that the texts use, so that no window pays for them when it first opens.
  void PrepareGlyphs() const;

  // Whether a load has run in this session, however it went.
  bool IsBuiltinLoaded() const { return m_isBuiltinLoaded; }
  bool IsLoaded() const { return m_isLoaded; }

  // The rows stay until the next load replaces them.
  void OnUnloadGame() override;

  // False when a load left a table without rows.
  bool LoadSuccess = false;

 protected:
  void Initialize() override;

 private:
  std::unique_ptr<KeTableAppString> m_appString;
  std::unique_ptr<kest::Blackboard> m_blackboard;
  bool m_isBuiltinLoaded = false;
  bool m_isLoaded = false;
};

}  // namespace kest
