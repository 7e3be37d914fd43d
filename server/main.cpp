/*
 * Runs the key server from the command line; bad options exit 2.
 */
#include "server/KeyServer.h"

int main(int argc, char** argv) {
  KeyServerOptions options;
  if (!ParseKeyServerOptions(argc, argv, &options)) return 2;
  return RunKeyServer(options);
}
