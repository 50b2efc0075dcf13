#pragma once
// The process's one network I/O thread: an asio io_context that runs every socket of
// platform/net. Other asio users of the platform (the web engine's loopback proxy) put
// their sockets on it instead of starting threads of their own. Handlers run on that one
// thread and must not block it: a name lookup goes to a dispatch queue and comes back by
// asio::post.
//
//   asio::ip::tcp::acceptor acceptor(net::ioContext());
//   acceptor.async_accept([](const asio::error_code& ec, asio::ip::tcp::socket s) { ... });
namespace asio {
class io_context;
}  // namespace asio

namespace net {

// Started on first use; never stopped (sockets may outlive main).
asio::io_context& ioContext();

}  // namespace net
