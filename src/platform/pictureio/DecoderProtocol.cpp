/*
 * Moves one fixed-size message with at most one file descriptor over a SOCK_SEQPACKET socket,
 * using sendmsg and recvmsg with SCM_RIGHTS. sendMessage() attaches the descriptor only when one
 * is given. receiveMessage() accepts a message only at exactly the expected size, unclipped, with
 * no more than one descriptor, and closes any surplus. Both restart on EINTR.
 */
#include "platform/pictureio/DecoderProtocol.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace quillane::decoderprotocol {

bool sendMessage(int socket, const void* data, std::size_t size, int fd) {
    iovec part{const_cast<void*>(data), size};
    // The control buffer is aligned for cmsghdr and sized for one int; without a descriptor,
    // msg_control stays null.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    if (fd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
    }
    ssize_t sent;
    do {
        // MSG_NOSIGNAL: a peer that died must not take this process down with SIGPIPE.
        sent = sendmsg(socket, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    // Only a send of the whole message counts as success.
    return sent == ssize_t(size);
}

int receiveMessage(int socket, void* data, std::size_t size, int* fd) {
    *fd = -1;
    iovec part{data, size};
    // Room for a few descriptors, so that a surplus is received (and closed), not leaked.
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t received;
    do {
        // MSG_CMSG_CLOEXEC marks received descriptors close-on-exec as they arrive.
        received = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    } while (received < 0 && errno == EINTR);
    if (received == 0)
        return 0;
    if (received < 0)
        return errno == ECONNRESET ? 0 : -1;

    int descriptors = 0;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        // A header may carry several ints; only the first across all headers is kept.
        const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int received_fd;
            std::memcpy(&received_fd, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            if (descriptors++ == 0)
                *fd = received_fd;
            else
                close(received_fd);
        }
    }
    // A short message, a truncated payload or control block, or more than one descriptor makes the
    // message broken. Any descriptor kept is then closed, so the caller owns nothing.
    const bool whole = received == ssize_t(size) && descriptors <= 1 &&
                       !(message.msg_flags & (MSG_TRUNC | MSG_CTRUNC));
    if (!whole && *fd >= 0) {
        close(*fd);
        *fd = -1;
    }
    return whole ? 1 : -1;
}

} // namespace quillane::decoderprotocol
