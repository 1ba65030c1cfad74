#include "editor/updatecommand.h"

#include "editor/timportcommand.h"
#include "oidlibrary/toidfile.h"
#include "proptables/zelproperty.h"
#include "textfile/textfile.h"
#include "xml/xmldocument.h"

namespace oidwright {

TUpdateCommand::TUpdateCommand(const TOidFile &lib, TImportUi &ui, TReviewDialog &review, QString programfolder)
    : flib(lib), fui(ui), freview(review), fprogramfolder(std::move(programfolder))
{
}

std::optional<tupdateedits> TUpdateCommand::update(const QStringList &files)
{
    TOidFile fresh;
    TImportCommand import(fresh, fui, fprogramfolder);
    const TImportResult result = import.run(files);
    // A run stopped part way has not read every module: what it lacks would
    // look retired.
    if (result == TImportResult::aborted || result == TImportResult::refused)
        return std::nullopt;
    TUpdateReview review(planupdate(flib, fresh));
    if (review.itemcount() == 0) {
        fui.showmessage(QString::fromLatin1(uptodatenotice));
        return std::nullopt;
    }
    if (!freview.showreview(review, QString::fromLatin1(updatereviewtitle)))
        return std::nullopt;
    return review.edits(flib);
}

bool TUpdateCommand::compare(const QString &file)
{
    TOidFile other;
    QString failure;
    try {
        failure = other.loadfromfile(file);
    } catch (const textfile::efileerror &e) {
        failure = e.message();
    } catch (const exmlerror &e) {
        failure = QStringLiteral("line %1: %2").arg(qMax(e.line(), 1)).arg(e.description());
    } catch (const epropertyerror &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    if (!failure.isEmpty()) {
        fui.showmessage(file + QStringLiteral(": ") + failure);
        return false;
    }
    TUpdateReview review(difflibraries(flib, other));
    freview.showreview(review, QString::fromLatin1(comparereviewtitle));
    return true;
}

} // namespace oidwright
