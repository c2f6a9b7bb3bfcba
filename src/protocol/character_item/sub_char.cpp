/*
 * Writes the request as text: character 7 with skills 3 and 5 gives "7, skills 3 5".
 */
#include "protocol/character_item/sub_char.h"

namespace kest {

std::string CharSubActSkillOrderReq::ToString() const {
  std::string text = std::to_string(char_id) + ", skills";
  for (const int skillId : skill_list) text += " " + std::to_string(skillId);
  return text;
}

}  // namespace kest
