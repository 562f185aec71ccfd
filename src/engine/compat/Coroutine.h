#pragma once
// Coroutine handles and awaiters. The web tool chain's libc++ (clang 14) has them only under
// <experimental/coroutine>; the rest of the code names them through bb::coro.
#if __has_include(<coroutine>)
#include <coroutine>
namespace bb::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace bb::coro
#else
#include <experimental/coroutine>
namespace bb::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace bb::coro
#endif
