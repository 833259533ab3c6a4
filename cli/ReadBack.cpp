#include "cli/ReadBack.h"

#ifdef DISCPLAN_HAVE_DISC_READER

#include "disc/Dvd.h"
#include "disc/Expect.h"

namespace cli {

bool CanReadBack() {
    return true;
}

ReadBack Judge(const disc::DvdInfo &read, const handoff::DvdDisc &planned) {
    return {disc::Summary(read), disc::Mismatch(read, planned)};
}

ReadBack ReadBackImage(const std::string &path, const handoff::DvdDisc &planned) {
    try {
        return Judge(disc::ReadDvd(path), planned);
    } catch (const disc::DvdError &failure) {
        return {text::Message(), failure.Sentence()};
    }
}

}  // namespace cli

#else  // a build without the DVD reader (it comes with the video reader)

namespace cli {

bool CanReadBack() {
    return false;
}

ReadBack ReadBackImage(const std::string &, const handoff::DvdDisc &) {
    return {};
}

}  // namespace cli

#endif
