// quillane-decoder: the helper process that decodes picture files for the program, so that a
// decoder that crashes, hangs or runs wild on a damaged file cannot take the program with it.
// Usage (started by PictureLoader): quillane-decoder --memory-cap <bytes> --parent <pid>
// with its end of the request socket at descriptor 3.
#include "platform/pictureio/DecoderProtocol.h"
#include "platform/pictureio/DecoderService.h"

#include <QCoreApplication>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    long long memoryCap = 0;
    long long parent = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--memory-cap") == 0)
            memoryCap = std::atoll(argv[i + 1]);
        else if (std::strcmp(argv[i], "--parent") == 0)
            parent = std::atoll(argv[i + 1]);
    }
    if (parent <= 0 || !quillane::enterHelper(pid_t(parent), memoryCap))
        return 1;
    QCoreApplication app(argc, argv);
    return quillane::serveDecodeRequests(quillane::decoderprotocol::kHelperSocket, memoryCap);
}
