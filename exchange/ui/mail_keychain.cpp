/*
 * Turns the keyring's asynchronous jobs into blocking calls. Write and Read each build a job under
 * the same service name and pass it to RunJob, which runs a local event loop until the job
 * finishes or time runs out. The result comes back in a JobState shared with the job's callback.
 */
#include "exchange/ui/mail_keychain.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>

#include "base/codepage.h"
#include "base/config.h"

namespace {

QString Service() { return QString::fromStdString(AnsiToUtf8(CompanyFolderName.view())) + " e-post"; }

struct JobState {
    bool done = false, ok = false;
    std::string text;
};

// Runs a job (deleting itself when it ends) and waits for it at most
// timeoutMs; a job that outlives the wait only fills its own state.
std::shared_ptr<JobState> RunJob(QKeychain::Job* job, int timeoutMs) {
    auto state = std::make_shared<JobState>();
    QEventLoop loop;
    // Becomes null when this function returns, so a late callback does not touch the dead loop.
    QPointer<QEventLoop> waiting(&loop);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [state, waiting](QKeychain::Job* j) {
        state->done = true;
        state->ok = j->error() == QKeychain::NoError;
        if (auto* r = qobject_cast<QKeychain::ReadPasswordJob*>(j); r && state->ok)
            state->text = r->textData().toStdString();
        if (waiting) waiting->quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job that finished inside start() has already called quit(), which a loop not yet running
    // would miss.
    if (!state->done) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return state;
}

} // namespace

bool QtKeychainBackend::Write(const std::string& key, const std::string& secret) {
    auto* job = new QKeychain::WritePasswordJob(Service());
    job->setKey(QString::fromStdString(key));
    job->setTextData(QString::fromStdString(secret));
    const auto state = RunJob(job, timeoutMs);
    // False after a timeout is not proof that nothing was stored, as the job is not cancelled.
    return state->done && state->ok;
}

bool QtKeychainBackend::Read(const std::string& key, std::string& secret) {
    auto* job = new QKeychain::ReadPasswordJob(Service());
    job->setKey(QString::fromStdString(key));
    const auto state = RunJob(job, timeoutMs);
    // On failure or timeout the caller's secret stays unchanged.
    if (!state->done || !state->ok) return false;
    secret = state->text;
    return true;
}

void InstallMailKeyring() {
    static QtKeychainBackend backend;
    if (!InstalledKeyringBackend()) SetKeyringBackend(&backend);
}
