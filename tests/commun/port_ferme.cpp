#include "commun/port_ferme.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace essai {

uint16_t portFerme() {
    // Bound without SO_REUSEADDR and never listening: the kernel refuses connections to it and refuses
    // to bind it again. The descriptor is kept open on purpose until the process ends.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    adresse.sin_port = 0;
    socklen_t taille = sizeof adresse;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0) {
        ::close(fd);
        throw std::runtime_error("bind");
    }
    return ntohs(adresse.sin_port);
}

} // namespace essai
