// The environment block, which stays where DOS put it, outside the
// program's segment, which could not hold its 32 KiB beside the program:
// the variables, read there in place or copied into the heap by getenv,
// and the program's path after them. The block holds NUL-terminated
// "NAME=value" strings, an empty one, then (DOS 3 and later) a word count
// and the full path of the program.
#include <cstdlib>
#include <cstring>

#include "dos.h"

namespace {

// The PSP field that holds the environment's segment.
constexpr std::uint16_t PSP_ENVIRONMENT = 0x2C;
// Longest environment block DOS gives a program, strings and path included.
constexpr std::uint16_t ENVIRONMENT_MAX_SIZE = 0x8000;

std::uint8_t far_byte(std::uint16_t segment, std::uint16_t offset) {
  std::uint8_t byte;
  dos::copy_from_far(&byte, segment, offset, 1);
  return byte;
}

// The segment of the environment block, 0 when the program has none.
std::uint16_t environment_segment() {
  std::uint16_t environment = 0;
  dos::copy_from_far(&environment, dos::segment(), PSP_ENVIRONMENT, sizeof environment);
  return environment;
}

// The offset of the byte after the empty string that ends the variables.
std::uint16_t variables_end(std::uint16_t environment) {
  std::uint16_t at = 0;
  while (at < ENVIRONMENT_MAX_SIZE && far_byte(environment, at) != '\0') {
    while (at < ENVIRONMENT_MAX_SIZE && far_byte(environment, at) != '\0') ++at;
    ++at;
  }
  return static_cast<std::uint16_t>(at + 1);
}

// The variables getenv has copied into the program's segment, each once.
struct Variable {
  Variable* next;
  char* value;
  char name[1];
};
Variable* variables = nullptr;

}  // namespace

bool dos::find_variable(const char* name, FarText* value) {
  const std::uint16_t environment = environment_segment();
  if (environment == 0) return false;
  const std::size_t name_length = std::strlen(name);
  std::uint16_t at = 0;
  while (at < ENVIRONMENT_MAX_SIZE && far_byte(environment, at) != '\0') {
    std::size_t matched = 0;
    while (matched < name_length && at + matched < ENVIRONMENT_MAX_SIZE &&
           far_byte(environment, static_cast<std::uint16_t>(at + matched)) == name[matched])
      ++matched;
    std::uint16_t end = static_cast<std::uint16_t>(at + matched);
    const bool found = matched == name_length && end < ENVIRONMENT_MAX_SIZE &&
                       far_byte(environment, end) == '=';
    while (end < ENVIRONMENT_MAX_SIZE && far_byte(environment, end) != '\0') ++end;
    if (found) {
      value->segment = environment;
      value->offset = static_cast<std::uint16_t>(at + name_length + 1);
      value->size = static_cast<std::uint16_t>(end - value->offset);
      return true;
    }
    at = static_cast<std::uint16_t>(end + 1);
  }
  return false;
}

bool dos::next_part(const FarText& text, char separator, std::uint16_t* at, char* out,
                    std::size_t size) {
  if (*at > text.size) return false;
  std::uint16_t end = *at;
  while (end < text.size &&
         far_byte(text.segment, static_cast<std::uint16_t>(text.offset + end)) != separator)
    ++end;
  const std::uint16_t length = static_cast<std::uint16_t>(end - *at);
  if (length >= size) {
    out[0] = '\0';
  } else {
    copy_from_far(out, text.segment, static_cast<std::uint16_t>(text.offset + *at), length);
    out[length] = '\0';
  }
  *at = static_cast<std::uint16_t>(end + 1);
  return true;
}

// The value of the variable `name`, read from the environment block; the
// copy stays for the run. Memory that runs out is reported, so that no
// variable is ever lost without a word.
extern "C" char* getenv(const char* name) {
  for (Variable* variable = variables; variable; variable = variable->next)
    if (std::strcmp(variable->name, name) == 0) return variable->value;
  dos::FarText value;
  if (!dos::find_variable(name, &value)) return nullptr;
  const std::size_t name_length = std::strlen(name);
  auto* variable =
      static_cast<Variable*>(std::malloc(sizeof(Variable) + name_length + 1u + value.size));
  if (!variable) dos::out_of_memory();
  std::strcpy(variable->name, name);
  variable->value = variable->name + name_length + 1;
  dos::copy_from_far(variable->value, value.segment, value.offset, value.size);
  variable->value[value.size] = '\0';
  variable->next = variables;
  variables = variable;
  return variable->value;
}

char* dos::program_path() {
  static char path[dos::TRUE_NAME_SIZE];
  const std::uint16_t environment = environment_segment();
  if (environment == 0) return path;
  const std::uint16_t strings_end = variables_end(environment);
  if (strings_end + 2u >= ENVIRONMENT_MAX_SIZE || far_byte(environment, strings_end) < 1)
    return path;
  std::size_t length = 0;
  for (std::uint16_t at = strings_end + 2;
       at < ENVIRONMENT_MAX_SIZE && far_byte(environment, at) != '\0'; ++at) {
    // DOS paths are shorter; a longer one is no path that DOS would open.
    if (length + 1 >= sizeof path) dos::out_of_memory();
    path[length++] = static_cast<char>(far_byte(environment, at));
  }
  path[length] = '\0';
  return path;
}
