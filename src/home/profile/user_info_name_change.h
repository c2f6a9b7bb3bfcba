/*
 * Declares the one popup that serves three kinds of rename. After opening it, the caller must call
 * Init, which picks the kind, the input rule and the price; the private methods then take the text
 * from the end of an edit to the request.
 */
#pragma once

#include <string>

#include "core/utils/input_utils.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class InputField;
class Text;

// Renames the player, her daughter or her guild (KeDefine::UI_USERINFO_NAMECHANGE), at the price of a ticket or of
// diamonds, and guild crystals for the guild.
class KeUIUserInfoNameChange : public KeUIWindow {
  KEST_COMPONENT;

 public:
  enum class ENameType { UserName, DaughterName, GuildName };

  void Init(ENameType eNameType);

 private:
  void OnInputName(std::string inputText);
  void OnBtnChangeName();
  Task<> ChangeNameUserAsync(std::string stName);
  Task<> ChangeNameDaughterAsync(std::string stName);
  Task<> ChangeNameGuildAsync(std::string stName);
  void ChangeNameGuild();
  void ChangeNamePersonal();

  void InitUI();
  void UpdateUI();
  void UpdateBtnStatue();
  EInputRule GetInputRule() const;
  std::string CurrentName() const;
  bool HasTicket() const;

  Handle<InputField> m_inputName;
  Handle<Node> m_goIsAleadyExist;
  Handle<Node> m_goIsShort;
  Handle<Node> m_goIsAllNumber;
  Handle<Node> m_goIsCharRegex;
  Handle<Node> m_goIsBanText;
  Handle<Text> m_TextBan;
  Handle<Text> txtDesc;
  Handle<Node> m_goIsTicket;
  Handle<Image> m_imgTicketIcon;
  Handle<Text> m_txTicketCount;
  Handle<Node> m_goIsDia;
  Handle<Node> m_goDia;
  Handle<Node> m_goGuildDia;
  Handle<Text> m_txDiaCount;
  Handle<Text> m_txDiaDesc;
  // Holds the current name after Init, nothing after an edit, and the accepted text once the
  // button is pressed.
  std::string m_stName;
  ENameType m_ENameType = ENameType::UserName;
  // The item id of the rename ticket, or 0 when the guild is being renamed or the table has none.
  int m_iItemMatId = 0;
};

}  // namespace kest
