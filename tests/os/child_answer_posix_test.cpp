// A question asked in a child: its answer within the time limit, and false for a child that
// aborts or never answers.
#include "os/child_answer_posix.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace quorvex::posix {
namespace {

using namespace std::chrono_literals;

TEST(AnswersInChild, TheChildsAnswerOrFalseWithinTheLimit) {
    EXPECT_TRUE(AnswersInChild([] { return std::puts("discarded") >= 0; }, 5s));
    EXPECT_FALSE(AnswersInChild([] { return false; }, 5s));
    EXPECT_FALSE(AnswersInChild(
        [] {
            std::abort();
            return true;
        },
        5s));

    const auto Start = std::chrono::steady_clock::now();
    EXPECT_FALSE(AnswersInChild(
        [] {
            ::pause();
            return true;
        },
        200ms));
    const auto Waited = std::chrono::steady_clock::now() - Start;
    EXPECT_GE(Waited, 200ms);
    EXPECT_LT(Waited, 3s);
}

}  // namespace
}  // namespace quorvex::posix
