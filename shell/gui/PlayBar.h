#pragma once

#include "music/DocumentMidi.h"
#include "music/PlayBarMath.h"
#include "music/ScoreToMidi.h"

#include <QDialog>
#include <QFile>

class QLabel;
class QTimer;
class QToolButton;

// The play bar: a small modal window that plays the converted score through a sequencer and moves
// the play cursor over the page pictures kept during the conversion.
namespace tunola {

class Language;
class PageViewer;
class Sequencer;

// The slider: a track and a thumb. A click on the track puts the thumb's left edge there; dragging
// the thumb moves it by the pointer's travel.
class SeekSlider : public QWidget {
    Q_OBJECT
public:
    explicit SeekSlider(QWidget* parent = nullptr);
    // 0..1 of the way.
    void setProgress(double fraction);
    double progress() const;
    int thumbWidth() const { return 14; }
    int thumbLeft() const { return m_thumb; }
    QSize sizeHint() const override { return { 320, 22 }; }

Q_SIGNALS:
    void seekRequested(double fraction);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int travel() const { return std::max(1, width() - thumbWidth()); }
    void moveThumb(int left);

    int m_thumb = 0;
    int m_grab = -1; // pointer offset inside the thumb while dragging
};

struct PlayBarFiles {
    QString midiPath; // "data.tmp"
    QString cursorPath; // "pos.x"
    qint64 cursorRecords = 0;
    QString pictureFolder; // where "m<page>.tmp" pictures are
    int shownPage = 0; // the page on the view when playing starts
    // The tempo map the cursor follows: the header's tempo and the score's tempo changes.
    int tempo = 120;
    std::vector<TempoChange> tempoChanges;
};

class PlayBar : public QDialog {
    Q_OBJECT
public:
    static constexpr int kUpdateMs = 200;

    PlayBar(Sequencer& sequencer, PlayBarFiles files, PageViewer& view, const Language& lang,
        QWidget* parent = nullptr);
    ~PlayBar() override;

    // Opens the file and starts playing; false (and the bar says why) when there is no sound.
    bool start();
    // One status update (the timer calls it every 200 ms; tests call it directly).
    void statusUpdate();

    void playClicked();
    void pauseClicked();
    void stopClicked();
    void seekTo(double fraction);

    QLabel* label() const { return m_label; }
    SeekSlider* slider() const { return m_slider; }
    QToolButton* button(int i) const;
    int shownPage() const { return m_page; }
    const CursorRecord& lastRecord() const { return m_record; }
    bool audioAvailable() const { return m_audio; }

    void done(int result) override;

private:
    void press(int button);
    bool readRecord(qint64 index, CursorRecord& out);

    Sequencer& m_seq;
    PlayBarFiles m_files;
    PageViewer& m_view;
    const Language& m_lang;
    QFile m_cursor;
    QTimer* m_timer;
    QLabel* m_label;
    QLabel* m_status;
    SeekSlider* m_slider;
    QToolButton* m_buttons[3];
    PlayCursorClock m_clock { 0, 0 };
    int64_t m_lastPosition = -1;
    int64_t m_extrapolated = 0;
    int m_page = 0;
    bool m_seenPlaying = false;
    bool m_audio = false;
    bool m_closed = false;
    CursorRecord m_record;
};

} // namespace tunola
