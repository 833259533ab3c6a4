/*
 * Reads each planned DVD image in turn, collecting a summary for each one it can read and a
 * sentence for each that is unreadable or differs from the job.
 */
#include "ui/set/ReadBack.h"

#include "disc/Dvd.h"
#include "disc/Expect.h"

namespace discplan {

namespace {

QString Local(const text::Message &message) {
    return QString::fromStdString(message.Local());
}

}  // namespace

ReadBack ReadBackDiscs(const handoff::DiscJob &job, const std::filesystem::path &folder) {
    ReadBack read;
    if (job.media != calc::MediaId::DVD) {
        return read;
    }
    QStringList failures;
    // Discs are numbered from 1, in file names and in the job alike.
    for (std::size_t d = 1; d <= job.plan.discs.size(); ++d) {
        const int disc = static_cast<int>(d);
        const std::filesystem::path image = folder / handoff::ImageFiles(job.media, disc).front();
        // Caught per disc, so one unreadable image does not keep the rest from being read.
        try {
            const disc::DvdInfo info = disc::ReadDvd(image.string());
            read.lines << Local(disc::Summary(info));
            // A mismatched image has both its summary and a failure.
            if (const std::optional<text::Message> wrong =
                    disc::Mismatch(info, handoff::DvdDiscOf(job, disc))) {
                failures << Local(*wrong);
            }
        } catch (const disc::DvdError &failure) {
            failures << Local(failure.Sentence());
        }
    }
    read.failure = failures.join(QLatin1Char('\n'));
    return read;
}

}  // namespace discplan
