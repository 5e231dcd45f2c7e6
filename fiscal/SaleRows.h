#pragma once

#include <QString>
#include <vector>

namespace fiscal {

// The sale a driver prints, seen through the six columns of the working sale table the
// drivers read. The till adapts its query to this; the drivers need nothing else of it.
class TSaleRows
{
public:
    virtual ~TSaleRows() = default;

    virtual bool Active() const = 0;
    virtual int RecordCount() const = 0;
    // Position of the current row, 1 for the first.
    virtual int RecNo() const = 0;
    virtual bool Eof() const = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    // Bound views stop following the cursor while a driver walks the rows.
    virtual void DisableControls() = 0;
    virtual void EnableControls() = 0;

    virtual QString CINSI() const = 0;
    virtual double MIKTARI() const = 0;
    virtual QString BIRIMADI() const = 0;
    virtual int KDV() const = 0;
    virtual double KDVDAHILFIYATI() const = 0;
    virtual double KDVDAHILTUTARI() const = 0;
};

// One sale line as the drivers read it.
struct TSaleRow
{
    QString CINSI;
    double MIKTARI = 0;
    QString BIRIMADI;
    int KDV = 0;
    double KDVDAHILFIYATI = 0;
    double KDVDAHILTUTARI = 0;
};

// Sale rows held in memory, for a caller that has copied its lines out of a query.
class TSaleRowList : public TSaleRows
{
public:
    TSaleRowList() = default;
    explicit TSaleRowList(std::vector<TSaleRow> rows)
        : m_rows(std::move(rows))
    {
    }

    void append(const TSaleRow& row) { m_rows.push_back(row); }
    void setActive(bool active) { m_active = active; }

    bool Active() const override { return m_active; }
    int RecordCount() const override { return int(m_rows.size()); }
    int RecNo() const override { return m_pos + 1; }
    bool Eof() const override { return m_pos >= int(m_rows.size()); }
    void First() override { m_pos = 0; }
    void Next() override
    {
        if (!Eof())
            ++m_pos;
    }
    void DisableControls() override { ++m_disabled; }
    void EnableControls() override
    {
        if (m_disabled > 0)
            --m_disabled;
    }
    bool ControlsDisabled() const { return m_disabled > 0; }

    QString CINSI() const override { return row().CINSI; }
    double MIKTARI() const override { return row().MIKTARI; }
    QString BIRIMADI() const override { return row().BIRIMADI; }
    int KDV() const override { return row().KDV; }
    double KDVDAHILFIYATI() const override { return row().KDVDAHILFIYATI; }
    double KDVDAHILTUTARI() const override { return row().KDVDAHILTUTARI; }

private:
    const TSaleRow& row() const { return m_rows.at(std::size_t(m_pos)); }

    std::vector<TSaleRow> m_rows;
    bool m_active = true;
    int m_pos = 0;
    int m_disabled = 0;
};

// Disables a dataset's controls for a walk and, however the walk ends, enables them
// again and leaves the dataset on its first row.
class TSaleWalk
{
public:
    explicit TSaleWalk(TSaleRows& rows)
        : m_rows(rows)
    {
        m_rows.DisableControls();
        m_rows.First();
    }
    ~TSaleWalk()
    {
        m_rows.EnableControls();
        m_rows.First();
    }
    TSaleWalk(const TSaleWalk&) = delete;
    TSaleWalk& operator=(const TSaleWalk&) = delete;

private:
    TSaleRows& m_rows;
};

} // namespace fiscal
