/*
 * Reads zip archives through libzip and writes them by hand, so that equal entries give equal
 * bytes. A ZipReader's copies share one Archive, whose mutex guards the calls into libzip once it
 * is open; the list of names is filled on opening and then only read. ZipWriter collects the
 * entries and their directory in two strings side by side, and Finish joins them and adds the
 * closing record.
 */
#include "engine/io/zip.h"

#include <zip.h>

#include <mutex>

#include "engine/io/compression.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/text/format.h"

namespace kest {
namespace {

// Appends a little-endian number of `size` bytes.
void Put(std::string& bytes, std::uint64_t value, int size) {
  // Bits left above the field mean that the value does not fit: 65535 goes into two bytes as FF
  // FF, while 65536 shifted right by 16 leaves 1 and throws.
  if (value >> 8 * size) throw IoError("the zip archive is too large");
  for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> 8 * i);
}

// The zip format's own stream cipher. The library would fill its header at random, and so change the archive each time.
class ZipCipher {
 public:
  explicit ZipCipher(std::string_view password) {
    for (const char letter : password) Update(letter);
  }

  std::string Encrypt(std::string_view data, std::uint32_t crc) {
    constexpr std::size_t kFillerSize = 11;
    // Twelve bytes go ahead of the data: eleven of filler and the top byte of the checksum, by
    // which a reader can tell a wrong password. So 100 bytes become 112, and the size in the
    // headers must be taken after encryption.
    std::string bytes = Md5(data).substr(0, kFillerSize) + static_cast<char>(crc >> 24) + std::string(data);
    for (char& byte : bytes) {
      // The mask comes from the keys as they stand before this byte, and Update must see the plain
      // byte, so both happen before the byte is overwritten. The keys move on with each byte,
      // hence a new cipher for each entry.
      const std::uint32_t mask = (keys_[2] & 0xFFFF) | 2;
      Update(byte);
      byte ^= static_cast<char>(mask * (mask ^ 1) >> 8);
    }
    return bytes;
  }

 private:
  // The cipher steps a bare CRC register; the two inversions cancel those that belong to a
  // finished checksum.
  static std::uint32_t CrcStep(std::uint32_t key, char byte) { return ~Crc32({&byte, 1}, ~key); }

  void Update(char byte) {
    keys_[0] = CrcStep(keys_[0], byte);
    keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813 + 1;
    keys_[2] = CrcStep(keys_[2], static_cast<char>(keys_[1] >> 24));
  }

  std::uint32_t keys_[3] = {0x12345678, 0x23456789, 0x34567890};
};

}  // namespace

struct ZipReader::Archive {
  // Takes over the source.
  void Open(zip_source_t* source, std::string_view description) {
    zip_error_t error;
    zip_error_init(&error);
    if (source) zip.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
    const std::string reason = source ? zip_error_strerror(&error) : "it cannot be read";
    zip_error_fini(&error);
    if (!zip) {
      // An opened archive owns its source, but after a failed opening the source is still ours to
      // free.
      zip_source_free(source);
      throw IoError(Format("cannot open {0}: {1}", description, reason));
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip.get(), 0); ++i) {
      const char* name = zip_get_name(zip.get(), i, 0);
      // Entries that end in a slash are directories, and are left out.
      if (name && !std::string_view(name).ends_with('/')) names.emplace_back(name);
    }
  }

  std::string password;
  // The zip reads straight from this buffer without owning it. It is declared first so that it
  // outlives the zip, and the Archive stays in one place on the heap so that the pointer holds.
  std::string bytes;
  std::unique_ptr<zip_t, decltype(&zip_discard)> zip{nullptr, zip_discard};
  std::vector<std::string> names;
  std::mutex mutex;
};

ZipReader::ZipReader(std::shared_ptr<Archive> archive) : archive_(std::move(archive)) {}

ZipReader ZipReader::FromMemory(std::string bytes, std::string password) {
  if (bytes.empty()) throw IoError("cannot open the zip archive: it is empty");
  auto archive = std::make_shared<Archive>();
  archive->password = std::move(password);
  archive->bytes = std::move(bytes);
  archive->Open(zip_source_buffer_create(archive->bytes.data(), archive->bytes.size(), 0, nullptr), "the zip archive");
  return ZipReader(archive);
}

ZipReader ZipReader::FromFile(const std::filesystem::path& path, std::string password) {
  auto archive = std::make_shared<Archive>();
  archive->password = std::move(password);
  archive->Open(zip_source_file_create(path.c_str(), 0, 0, nullptr), path.string());
  return ZipReader(archive);
}

const std::vector<std::string>& ZipReader::Names() const { return archive_->names; }

bool ZipReader::Contains(std::string_view name) const {
  const std::lock_guard lock(archive_->mutex);
  return zip_name_locate(archive_->zip.get(), std::string(name).c_str(), 0) >= 0;
}

std::uint64_t ZipReader::DeclaredSize(std::string_view name) const {
  const std::lock_guard lock(archive_->mutex);
  zip_stat_t declared;
  if (zip_stat(archive_->zip.get(), std::string(name).c_str(), 0, &declared) != 0) return 0;
  return (declared.valid & ZIP_STAT_SIZE) != 0 ? declared.size : 0;
}

std::string ZipReader::Read(std::string_view name, std::size_t maxSize) const {
  const auto failure = [&](std::string_view reason) { return IoError(Format("cannot unpack {0}: {1}", name, reason)); };
  // Held until the file is closed, since `file` is destroyed before the lock: one archive unpacks
  // one file at a time.
  const std::lock_guard lock(archive_->mutex);
  const char* password = archive_->password.empty() ? nullptr : archive_->password.c_str();
  const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
      zip_fopen_encrypted(archive_->zip.get(), std::string(name).c_str(), 0, password), zip_fclose);
  if (!file) throw failure(zip_strerror(archive_->zip.get()));

  // The size that the archive declares is not to be trusted, so count what comes out, with room for what it says.
  std::string bytes;
  zip_stat_t declared;
  if (zip_stat(archive_->zip.get(), std::string(name).c_str(), 0, &declared) == 0 &&
      (declared.valid & ZIP_STAT_SIZE) != 0 && declared.size <= maxSize) {
    bytes.reserve(declared.size);
  }
  char chunk[16384];
  // Zero ends the loop, while a negative count is an error and enters it. The limit is checked
  // after each chunk, so at most 16384 bytes beyond `maxSize` are held before it throws.
  while (const zip_int64_t count = zip_fread(file.get(), chunk, sizeof chunk)) {
    if (count < 0) throw failure(zip_file_strerror(file.get()));
    bytes.append(chunk, count);
    if (bytes.size() > maxSize) throw failure("it is too large");
  }
  return bytes;
}

void ZipWriter::Add(std::string_view name, std::string_view bytes, bool compress) {
  constexpr int kVersion = 20;
  constexpr int kEncryptedFlag = 1;
  constexpr int kUtf8Flag = 1 << 11;
  // The format packs a date as years since 1980, month and day, with the month shifted by five
  // bits: 0 + (1 << 5) + 1 = 0x21.
  constexpr int kFirstOfJanuary1980 = 0x21;

  // Taken of the plain bytes, before they are compressed and encrypted, as a reader checks what it
  // has unpacked.
  const std::uint32_t crc = Crc32(bytes);
  std::string data = compress ? Deflate(bytes, DeflateFormat::Raw) : std::string(bytes);
  if (!password_.empty()) data = ZipCipher(password_).Encrypt(data, crc);

  // The entry's own header and its line in the directory share these fields.
  std::string fields;
  Put(fields, kVersion, 2);
  Put(fields, kUtf8Flag | (password_.empty() ? 0 : kEncryptedFlag), 2);
  Put(fields, compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 2);
  Put(fields, 0, 2);  // time of day
  Put(fields, kFirstOfJanuary1980, 2);
  Put(fields, crc, 4);
  Put(fields, data.size(), 4);
  Put(fields, bytes.size(), 4);
  Put(fields, name.size(), 2);
  Put(fields, 0, 2);  // extra fields

  directory_ += "PK\1\2";
  Put(directory_, kVersion, 2);
  directory_ += fields;
  directory_.append(10, '\0');  // comment, disk and attributes
  // Where the entry's own header will start, so this must be written before the entry is appended:
  // 0 for the first, and the length of all before it for the next.
  Put(directory_, entries_.size(), 4);
  directory_ += name;

  entries_.append("PK\3\4").append(fields).append(name).append(data);
  ++count_;
}

std::string ZipWriter::Finish() const {
  std::string bytes = entries_ + directory_ + "PK\5\6";
  Put(bytes, 0, 4);  // disk numbers
  Put(bytes, count_, 2);
  Put(bytes, count_, 2);
  Put(bytes, directory_.size(), 4);
  // The directory follows the entries directly, so their length is its offset.
  Put(bytes, entries_.size(), 4);
  Put(bytes, 0, 2);  // comment
  return bytes;
}

}  // namespace kest
