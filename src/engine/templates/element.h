#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

// Where something was written. Every attribute of a kept template has one, so the file is a number: its name is
// interned, and outlives every template.
struct Origin {
  Origin() = default;
  Origin(std::string_view file, int line);

  std::string_view File() const;
  bool IsInFileOf(const Origin& other) const { return file_ == other.file_; }
  // The same file at another line, without looking its name up.
  Origin AtLine(int otherLine) const {
    Origin moved = *this;
    moved.line = otherLine;
    return moved;
  }

  std::string Describe(std::string_view problem) const;
  // Throws TemplateError.
  [[noreturn]] void Fail(std::string_view problem) const;

  int line = 0;

 private:
  std::uint32_t file_ = 0;
};

// What a build worked out of an element, kept for the next build of the same template; only the code that made it
// reads it. A copy or a move may land in another element, or in one changed before it is built: it starts empty. The
// members are defined in memo_slot.h, and instantiated where the memo is complete.
template <class Memo>
class MemoSlot {
 public:
  MemoSlot();
  MemoSlot(const MemoSlot&);
  MemoSlot(MemoSlot&&) noexcept;
  MemoSlot& operator=(const MemoSlot&);
  MemoSlot& operator=(MemoSlot&&) noexcept;
  ~MemoSlot();

  std::unique_ptr<Memo> memo;
};

// What building made of an attribute; only the builder reads it.
struct AttributeMemo;
extern template class MemoSlot<AttributeMemo>;
// What an element's placement attributes came to, read once for all builds of the element; only Place reads it.
struct PlacementMemo;
extern template class MemoSlot<PlacementMemo>;

// An attribute's name. Kept templates hold some hundred thousand attributes and a few hundred names, so a name is
// interned once and outlives every template.
class AttributeName {
 public:
  AttributeName() = default;
  // A literal outlives every template as it stands.
  template <std::size_t kSize>
  constexpr AttributeName(const char (&literal)[kSize]) : text_(literal, kSize - 1) {}  // NOLINT: implicit on purpose
  explicit AttributeName(std::string_view name);

  constexpr operator std::string_view() const { return text_; }  // NOLINT: implicit on purpose
  constexpr bool operator==(std::string_view other) const { return text_ == other; }

 private:
  std::string_view text_;
};

struct Attribute {
  AttributeName name;
  std::string value;
  Origin origin;
  // Templates are built on the main thread only, so a build may fill it although the attribute is shared.
  mutable MemoSlot<AttributeMemo> memo;
};

struct Element {
  std::string tag;
  Origin origin;
  std::vector<Attribute> attributes;
  std::vector<Element> children;
  // Once expanded: what to call a node that has neither a name nor a field.
  std::string defaultName;
  // Templates are built on the main thread only, as for an attribute's memo.
  mutable MemoSlot<PlacementMemo> placement;

  // Throws TemplateError.
  static Element Parse(std::string_view xml, std::string_view file);

  const Attribute* Find(std::string_view name) const;
  // Empty when it is absent.
  std::string_view Value(std::string_view name) const;
  // Throws TemplateError when it is absent.
  const std::string& Required(std::string_view name) const;
  // Replaces the attribute of that name, except for those that add up: script, with, field and style.
  void Set(Attribute attribute);
  void Remove(std::string_view name);
  std::string NodeName() const;
};

// Tells which of a few short names a text is with one comparison, since no two of them share a length and a first
// letter. For the attributes that every node's are sorted by.
template <std::size_t kCount>
class NameTable {
 public:
  consteval explicit NameTable(const std::string_view (&names)[kCount]) : NameTable(std::span(names)) {}
  // For names that a constant expression puts together.
  consteval explicit NameTable(std::span<const std::string_view, kCount> names) {
    slots_.fill(-1);
    for (std::size_t index = 0; index < kCount; ++index) {
      names_[index] = names[index];
      std::int8_t& slot = slots_.at(Slot(names[index]));
      if (slot >= 0) throw "two names share a length and a first letter";
      slot = static_cast<std::int8_t>(index);
    }
  }

  // -1 when it is none of them.
  constexpr int Find(std::string_view name) const {
    if (name.empty() || name.size() > kLongest) return -1;
    const int index = slots_[Slot(name)];
    return index >= 0 && names_[index] == name ? index : -1;
  }

 private:
  static constexpr std::size_t kLongest = 8;
  static constexpr std::size_t kLetters = 64;
  static constexpr std::size_t Slot(std::string_view name) { return (name.size() - 1) * kLetters + name[0] % kLetters; }

  std::array<std::string_view, kCount> names_{};
  std::array<std::int8_t, kLongest * kLetters> slots_{};
};

// The words of an attribute's value.
std::vector<std::string> Words(std::string_view value);

}  // namespace kest
