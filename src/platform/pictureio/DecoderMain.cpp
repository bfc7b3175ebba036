// quillane-decoder: the helper process that decodes picture files for the program, so that a
// decoder that crashes, hangs or runs wild on a damaged file cannot take the program with it.
// Usage (started by PictureLoader): quillane-decoder --memory-cap <bytes> --parent <pid>
// with its end of the request socket at descriptor 3.
#include "platform/pictureio/DecoderProtocol.h"
#include "platform/pictureio/DecoderService.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char** argv) {
    long long memoryCap = 0;
    long long parent = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--memory-cap") == 0)
            memoryCap = std::atoll(argv[i + 1]);
        else if (std::strcmp(argv[i], "--parent") == 0)
            parent = std::atoll(argv[i + 1]);
    }
    // Die with the program, even when it is killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (parent <= 0 || getppid() != pid_t(parent))
        return 1;
    const int socket = quillane::decoderprotocol::kHelperSocket;
    close_range(unsigned(socket) + 1, ~0u, 0);
    std::signal(SIGPIPE, SIG_IGN);
    // A crash is reported as a load error; a core dump of a large picture would only delay it.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (memoryCap > 0) {
        const rlimit cap{rlim_t(memoryCap), rlim_t(memoryCap)};
        if (setrlimit(RLIMIT_AS, &cap) != 0)
            return 1;
    }
    QCoreApplication app(argc, argv);
    return quillane::serveDecodeRequests(socket, memoryCap);
}
