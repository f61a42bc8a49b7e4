#include "LavoroParallelo.h"

LavoroParallelo::LavoroParallelo(int limite, int lotto)
    : m_lotto(lotto > 0 ? lotto : 1)
    , m_maxLotti(limite / m_lotto > 0 ? limite / m_lotto : 1)
{
    m_pronto.reserve(size_t(m_lotto));
    m_thread = std::thread([this] { Esegui(); });
}

LavoroParallelo::~LavoroParallelo()
{
    {
        std::lock_guard l(m_m);
        m_fine = true;
        m_coda.clear();
    }
    m_cv.notify_all();
    m_thread.join();
}

void LavoroParallelo::Aggiungi(std::function<void()> compito, const QString& passo)
{
    if (Fallito())
        return; // the run stops at its next check: nothing more is written
    m_pronto.push_back({ std::move(compito), passo });
    if (qsizetype(m_pronto.size()) >= m_lotto)
        Consegna();
}

void LavoroParallelo::Consegna()
{
    if (m_pronto.empty())
        return;
    std::unique_lock l(m_m);
    m_cv.wait(l, [this] { return Fallito() || qsizetype(m_coda.size()) < m_maxLotti; });
    std::deque<Lotto> fatti;
    fatti.swap(m_fatti);
    if (Fallito()) {
        l.unlock();
        m_pronto.clear();
        return;
    }
    m_coda.push_back(std::move(m_pronto));
    m_pronto = {};
    l.unlock();
    m_cv.notify_all();
    m_pronto.reserve(size_t(m_lotto));
    // fatti goes here, on the caller's thread.
}

void LavoroParallelo::Attendi()
{
    Consegna();
    std::deque<Lotto> fatti;
    std::unique_lock l(m_m);
    m_cv.wait(l, [this] { return m_coda.empty() && !m_occupato; });
    fatti.swap(m_fatti);
    l.unlock();
}

std::exception_ptr LavoroParallelo::Errore() const
{
    std::lock_guard l(m_m);
    return m_errore;
}

QString LavoroParallelo::Passo() const
{
    std::lock_guard l(m_m);
    return m_passo;
}

void LavoroParallelo::Esegui()
{
    std::unique_lock l(m_m);
    for (;;) {
        m_cv.wait(l, [this] { return m_fine || !m_coda.empty(); });
        if (m_coda.empty())
            return; // m_fine
        Lotto lotto = std::move(m_coda.front());
        m_coda.pop_front();
        m_occupato = true;
        l.unlock();
        m_cv.notify_all(); // room for the caller
        std::exception_ptr errore;
        QString passo;
        for (Compito& c : lotto) {
            try {
                c.f();
            } catch (...) {
                errore = std::current_exception();
                passo = c.passo;
                break;
            }
        }
        // The tasks (and the values they carry, allocated by the caller) are freed by the caller's
        // thread: memory freed on the thread that allocated it stays out of the allocator's locks.
        l.lock();
        m_fatti.push_back(std::move(lotto));
        m_occupato = false;
        if (errore) {
            m_errore = errore;
            m_passo = passo;
            m_coda.clear();
            m_fallito.store(true, std::memory_order_release);
        }
        m_cv.notify_all();
    }
}
