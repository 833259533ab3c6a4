#pragma once

// One disc drawn as a bar: the disc's capacity divided into video, audio, multiplexing,
// authoring and free space, with the predicted image's edge marked, and what lies past the
// disc's edge in red with the overflow written out. It says the same in words to a screen
// reader (its accessible description).

#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>

#include "handoff/SetPlan.h"

class QPainter;

namespace discplan {

// The budget in words: "Disc 1: video 4012.3 MB, audio 196.9 MB, multiplexing 52.0 MB,
// authoring 1.0 MB, 217.8 MB free" or, past the disc, "..., 35.2 MB over the disc", with the
// user's decimal symbol.
QString DescribeBudget(int disc, const handoff::DiscBudget &budget);

class DiscPicture : public QWidget {
    Q_OBJECT

  public:
    explicit DiscPicture(QWidget *parent = nullptr);

    void SetBudget(int disc, const handoff::DiscBudget &budget);
    const handoff::DiscBudget &Budget() const { return m_budget; }
    bool Overflows() const { return m_budget.LeftBytes() < 0; }

    // The colours of the parts, shared with the legend.
    enum class Part { Video, Audio, Multiplexing, Authoring, Free, Over };
    static QColor ColorOf(Part part, const QPalette &palette);
    static QString NameOf(Part part);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    // Where the bar lies and how bytes map onto it: the bar spans the disc, or the image where
    // that is larger.
    struct BarScale {
        QRect bar;
        double whole = 1;
        int discEdge = 0;
        int X(double bytes) const;
    };

    void Describe();
    BarScale Scale() const;
    void DrawParts(QPainter &painter, const BarScale &scale) const;
    void DrawEdges(QPainter &painter, const BarScale &scale) const;
    void DrawLeft(QPainter &painter, const BarScale &scale) const;

    int m_disc = 0;
    handoff::DiscBudget m_budget;
};

// The colours and names of the parts, once for all the discs.
class DiscLegend : public QWidget {
    Q_OBJECT

  public:
    explicit DiscLegend(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    int Layout(int width, bool draw);
};

}  // namespace discplan
