/*
 * Binds a socket to loopback port 0 so that the kernel picks the number, reads it back with
 * getsockname and closes the socket.
 */
#include "support/red.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int puerto_libre() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in dir{};
  dir.sin_family = AF_INET;
  dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t largo = sizeof dir;
  int puerto = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&dir), &largo) == 0)
    puerto = ntohs(dir.sin_port);
  close(s);
  return puerto;
}
