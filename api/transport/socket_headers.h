// The system's IPv4 address functions (inet_pton, inet_ntop, in_addr, getaddrinfo) for the transport
// files that are shared by POSIX and Windows.
#pragma once

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#endif
