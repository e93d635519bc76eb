// The Lua side of the fresh-process load benchmark, the counterpart of
// tonvel_load_sources: reads each Lua file named on the command line into
// memory and compiles it (luaL_loadbuffer: lexing, parsing and code
// generation, nothing run), keeping every compiled chunk on the stack until
// all are done, then prints its peak resident memory in bytes. Exit code 0
// when every file compiled, 1 otherwise, 2 when a file could not be read,
// 3 when Lua could not start.

#include <lua.hpp>

#include <string>
#include <vector>

#include "common/peak_memory.hpp"
#include "common/read_whole_file.hpp"

int main(int argc, char** argv) {
  lua_State* lua = luaL_newstate();
  if (lua == nullptr) return 3;
  std::vector<std::string> texts(static_cast<size_t>(argc > 1 ? argc - 1 : 0));
  if (!lua_checkstack(lua, static_cast<int>(texts.size()))) return 3;
  bool clean = true;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (!tonvel_bench::read_whole_file(argv[i + 1], texts[i])) return 2;
    clean = luaL_loadbuffer(lua, texts[i].data(), texts[i].size(), argv[i + 1]) == LUA_OK && clean;
  }
  tonvel_bench::print_own_peak_rss();
  lua_close(lua);
  return clean ? 0 : 1;
}
