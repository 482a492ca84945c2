// orbit-inn: play in a window, or run the same game headless.
#include <cstdio>
#include <exception>

#include "app/Options.h"
#include "app/Session.h"
#include "app/WindowRunner.h"
#include "platform/Types.h"

int main(int argc, char** argv) {
  orbit::AppOptions options;
  if (auto status = orbit::ParseOptions(argc, argv, options)) return *status;
  try {
    return options.headless ? orbit::RunHeadless(options) : orbit::RunWindowed(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orbit-inn: %s\n", e.what());
    return 1;
  }
}
