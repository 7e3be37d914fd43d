// The sockets library started for the whole test program, as a program that uses sockets
// starts it: Windows Sockets needs it even for getaddrinfo; elsewhere it does nothing.
#pragma once

#include <gtest/gtest.h>

#include "linkwire/SocketLayer.h"

class CSocketsStarted : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(SocketStartup()); }
  void TearDown() override { SocketCleanup(); }
};

// Registered once for each test program that includes this header.
inline ::testing::Environment* const g_pSocketsStarted =
    ::testing::AddGlobalTestEnvironment(new CSocketsStarted);
