#pragma once
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Tasks run in order on a thread of their own while the caller goes on: the records of the bank
// file are composed and written beside the database work of the run. Tasks are handed over in
// batches (one wake-up per batch, not per receipt) and at most `limite` of them wait, the caller
// waiting for room, so memory stays flat whatever the batch. The first task that throws stops the
// rest, which are dropped; its exception and step text stay for the caller to report.
// One caller thread: Aggiungi, Attendi and the destructor are called from the same thread.
class LavoroParallelo {
public:
    explicit LavoroParallelo(int limite = 512, int lotto = 32);
    ~LavoroParallelo(); // drops the tasks not yet run and waits for the thread
    LavoroParallelo(const LavoroParallelo&) = delete;
    LavoroParallelo& operator=(const LavoroParallelo&) = delete;

    // Queues a task; passo names the step in the failure report.
    void Aggiungi(std::function<void()> compito, const QString& passo);
    // Returns once every task queued has run (or the rest was dropped after a failure).
    void Attendi();
    bool Fallito() const { return m_fallito.load(std::memory_order_acquire); }
    // The failure and its step; valid once Fallito().
    std::exception_ptr Errore() const;
    QString Passo() const;

private:
    struct Compito {
        std::function<void()> f;
        QString passo;
    };
    using Lotto = std::vector<Compito>;
    void Consegna();
    void Esegui();

    const int m_lotto;
    const int m_maxLotti;
    Lotto m_pronto; // the caller's batch being filled (caller thread only)
    mutable std::mutex m_m;
    std::condition_variable m_cv;
    std::deque<Lotto> m_coda;
    std::deque<Lotto> m_fatti; // run, to be freed by the caller
    bool m_occupato = false; // a batch taken from the queue is running
    bool m_fine = false;
    std::atomic<bool> m_fallito { false };
    std::exception_ptr m_errore;
    QString m_passo;
    std::thread m_thread;
};
