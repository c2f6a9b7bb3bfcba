/*
 * Links shader programs and keeps the driver's compiled form of each on disk, so that a later
 * launch can load it instead of compiling. Link looks for a file named by a hash of the driver's
 * strings and both sources, and compiles only if that fails, then writes the result back for next
 * time. With no folder set, it compiles every time and touches no files. A compile also marks the
 * driver's compiler as held, until repeated calls to ReleaseCompilerWhenQuiet let it go. This
 * state is shared and has no lock, and a GL context must be current wherever GL is called.
 */
#include "engine/render/program_store.h"

#include <GLES3/gl3.h>
#include <fmt/core.h>
#include <xxhash.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/base/log.h"
#include "engine/io/files.h"

namespace kest::ProgramStore {
namespace {

[[clang::no_destroy]] std::filesystem::path keptIn;
int takenBack = 0;
bool holdsCompiler = false;
// Below zero until the first frame after a compile.
double compiledAt = -1;

// Another driver, or another version of it, makes other forms; it may also refuse what it made itself.
std::filesystem::path FileOf(std::string_view vertex, std::string_view fragment) {
  XXH64_state_t* state = XXH64_createState();
  XXH64_reset(state, 0);
  for (const GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION}) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    // The terminator is hashed too, so that "ab" then "c" does not run together into the same
    // bytes as "a" then "bc".
    if (text) XXH64_update(state, text, std::strlen(text) + 1);
  }
  for (const std::string_view source : {vertex, fragment}) {
    XXH64_update(state, source.data(), source.size());
    XXH64_update(state, "", 1);
  }
  const std::uint64_t hash = XXH64_digest(state);
  XXH64_freeState(state);
  return keptIn / fmt::format("{:016x}.program", hash);
}

// The file holds the form's number and then the form.
bool TakeBack(GLuint program, const std::filesystem::path& file) {
  std::optional<std::string> bytes;
  try {
    bytes = TryReadFile(file);
  } catch (const IoError&) {
    return false;
  }
  GLenum format = 0;
  // Four bytes or fewer hold at most the number, with no form after it.
  if (!bytes || bytes->size() <= sizeof format) return false;
  std::memcpy(&format, bytes->data(), sizeof format);
  glProgramBinary(program, format, bytes->data() + sizeof format, static_cast<GLsizei>(bytes->size() - sizeof format));
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  // A form the driver refuses shows up here as a failed link, and the caller then compiles.
  return linked == GL_TRUE;
}

void Keep(GLuint program, const std::filesystem::path& file) {
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  GLenum format = 0;
  if (length <= 0) return;
  std::string bytes(sizeof format + length, '\0');
  GLsizei written = 0;
  glGetProgramBinary(program, length, &written, &format, bytes.data() + sizeof format);
  if (written <= 0) return;
  std::memcpy(bytes.data(), &format, sizeof format);
  // The driver may write less than it announced: with 1000 announced and 900 written, 1004 bytes
  // shrink to 904.
  bytes.resize(sizeof format + written);
  try {
    WriteFile(file, bytes);
  } catch (const IoError& error) {
    // It is compiled again on the next launch.
    LogWarning(std::string("A shader program was not kept: ") + error.what());
  }
}

// Compile errors are not checked here; they make the link fail, and Link throws.
GLuint Compile(GLenum type, std::string_view source) {
  const char* text = source.data();
  const auto length = static_cast<GLint>(source.size());
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  return shader;
}

}  // namespace

void KeepIn(std::filesystem::path folder) { keptIn = std::move(folder); }

int TakenBack() { return takenBack; }

bool HoldsCompiler() { return holdsCompiler; }

void ReleaseCompilerWhenQuiet(double now) {
  if (!holdsCompiler) return;
  // The first call after a compile only starts the clock, and another compile resets it.
  if (compiledAt < 0) compiledAt = now;
  if (now - compiledAt < kQuietSeconds) return;
  glReleaseShaderCompiler();
  holdsCompiler = false;
}

unsigned Link(std::string_view vertex, std::string_view fragment) {
  const std::filesystem::path file = keptIn.empty() ? std::filesystem::path() : FileOf(vertex, fragment);
  if (!file.empty()) {
    const GLuint program = glCreateProgram();
    if (TakeBack(program, file)) {
      ++takenBack;
      return program;
    }
    glDeleteProgram(program);
  }
  holdsCompiler = true;
  compiledAt = -1;
  const GLuint program = glCreateProgram();
  for (const GLuint shader : {Compile(GL_VERTEX_SHADER, vertex), Compile(GL_FRAGMENT_SHADER, fragment)}) {
    glAttachShader(program, shader);
    // An attached shader is only marked for deletion, and goes when the program does.
    glDeleteShader(shader);
  }
  // Takes effect only at the next link, so it must come before it.
  if (!file.empty()) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    std::array<char, 1024> message{};
    glGetProgramInfoLog(program, message.size(), nullptr, message.data());
    glDeleteProgram(program);
    throw std::runtime_error(std::string("The graphics driver refused a shader: ") + message.data());
  }
  if (!file.empty()) Keep(program, file);
  return program;
}

}  // namespace kest::ProgramStore
