/*
 * Runs the playback window. start opens the cursor record file and loads the MIDI file into the
 * sequencer. A 200 ms timer then polls the sequencer position and maps it through PlayCursorClock
 * to a cursor record. That fixed-size record is read from the file, and the page view, cursor line
 * and slider are moved to match. The slider and the three buttons drive the sequencer back. done
 * is the single teardown point: it stops and closes the sequencer, hides the cursor and removes
 * this play's files, guarded by m_closed.
 */
#include "shell/gui/PlayBar.h"

#include "music/Sequencer.h"
#include "shell/core/Language.h"
#include "shell/gui/PageView.h"
#include "shell/gui/QtDocumentUi.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace tunola {

namespace {
    // Cursor records are in twips; dividing by 15 gives view pixels, so a record x of 1500 lands
    // at pixel 100.
    constexpr double kTwipsPerPixel = 15;
}

// ---- slider ----

SeekSlider::SeekSlider(QWidget* parent)
    : QWidget(parent)
{
    setMinimumWidth(200);
    setFixedHeight(22);
    setCursor(Qt::PointingHandCursor);
}

void SeekSlider::setProgress(double fraction)
{
    // The thumb is left alone while the user holds it, so playback does not pull it from under the
    // pointer. A fraction of 0.5 on a 214-pixel slider puts the left edge at 100, as travel is
    // width minus the 14-pixel thumb.
    if (m_grab >= 0)
        return; // the user holds the thumb
    m_thumb = int(std::lround(std::clamp(fraction, 0.0, 1.0) * travel()));
    update();
}

// travel is at least 1, so a very narrow slider never divides by zero.
double SeekSlider::progress() const { return double(m_thumb) / travel(); }

void SeekSlider::moveThumb(int left)
{
    m_thumb = std::clamp(left, 0, travel());
    update();
}

void SeekSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, height() / 2.0 - 3, width(), 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xcf, 0xd6, 0xde));
    p.drawRoundedRect(track, 3, 3);
    p.setBrush(QColor(0x2e, 0x8b, 0x57));
    // The filled part of the track reaches the middle of the thumb.
    p.drawRoundedRect(QRectF(0, track.top(), m_thumb + thumbWidth() / 2.0, 6), 3, 3);
    p.setBrush(QColor(0x1f, 0x5f, 0x3b));
    p.drawRoundedRect(QRectF(m_thumb, 2, thumbWidth(), height() - 4), 4, 4);
}

void SeekSlider::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const int x = int(e->position().x());
    // A press on the thumb starts a drag and seeks nothing yet; a press elsewhere jumps the
    // thumb's left edge to the pointer and seeks at once.
    if (x >= m_thumb && x < m_thumb + thumbWidth()) {
        m_grab = x - m_thumb;
        return;
    }
    moveThumb(x);
    Q_EMIT seekRequested(progress());
}

void SeekSlider::mouseMoveEvent(QMouseEvent* e)
{
    if (m_grab >= 0 && (e->buttons() & Qt::LeftButton))
        moveThumb(int(e->position().x()) - m_grab);
}

// The seek is sent only on release, so a drag does not seek on every move.
void SeekSlider::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_grab < 0 || e->button() != Qt::LeftButton)
        return;
    moveThumb(int(e->position().x()) - m_grab);
    m_grab = -1;
    Q_EMIT seekRequested(progress());
}

// ---- bar ----

PlayBar::PlayBar(
    Sequencer& sequencer, PlayBarFiles files, PageViewer& view, const Language& lang, QWidget* parent)
    : QDialog(parent)
    , m_seq(sequencer)
    , m_files(std::move(files))
    , m_view(view)
    , m_lang(lang)
{
    setWindowTitle(lang.GetLangText("playControl"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    const QStyle::StandardPixmap icons[3]
        = { QStyle::SP_MediaPlay, QStyle::SP_MediaPause, QStyle::SP_MediaStop };
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = new QToolButton;
        m_buttons[i]->setIcon(style()->standardIcon(icons[i]));
        m_buttons[i]->setIconSize(QSize(22, 22));
        m_buttons[i]->setCheckable(true);
        m_buttons[i]->setAutoRaise(true);
        row->addWidget(m_buttons[i]);
    }
    m_slider = new SeekSlider;
    row->addWidget(m_slider, 1);
    m_label = new QLabel(QStringLiteral("0/0"));
    m_label->setStyleSheet(QStringLiteral("QLabel { background: #1f7a3a; color: #ffe14d; font-weight: bold; "
                                          "padding: 3px 8px; border-radius: 4px; }"));
    QFont f = m_label->font();
    f.setPointSizeF(13);
    f.setStyleHint(QFont::Monospace);
    m_label->setFont(f);
    row->addWidget(m_label);
    column->addLayout(row);
    m_status = new QLabel;
    m_status->setWordWrap(true);
    m_status->hide();
    column->addWidget(m_status);

    connect(m_buttons[0], &QToolButton::clicked, this, &PlayBar::playClicked);
    connect(m_buttons[1], &QToolButton::clicked, this, &PlayBar::pauseClicked);
    connect(m_buttons[2], &QToolButton::clicked, this, &PlayBar::stopClicked);
    connect(m_slider, &SeekSlider::seekRequested, this, &PlayBar::seekTo);
    m_timer = new QTimer(this);
    m_timer->setInterval(kUpdateMs);
    connect(m_timer, &QTimer::timeout, this, &PlayBar::statusUpdate);
    m_page = m_files.shownPage;
    m_buttons[0]->setToolTip(lang.GetLangText("Tip_Play"));
}

// A bar destroyed without closing still goes through done, so the sequencer stops and the files
// are removed.
PlayBar::~PlayBar()
{
    if (!m_closed)
        done(QDialog::Rejected);
}

QToolButton* PlayBar::button(int i) const { return i >= 0 && i < 3 ? m_buttons[i] : nullptr; }

// Exactly one button ends up checked: 0 play, 1 pause, 2 stop, in the order the constructor lays
// them out.
void PlayBar::press(int button)
{
    for (int i = 0; i < 3; ++i)
        m_buttons[i]->setChecked(i == button);
}

bool PlayBar::start()
{
    press(0);
    m_cursor.setFileName(m_files.cursorPath);
    // If the cursor file does not open, readRecord returns false on every poll, and sound plays
    // while the cursor stays put.
    m_cursor.open(QIODevice::ReadOnly);
    const SequencerResult opened = m_seq.open(m_files.midiPath);
    if (!opened.ok || !m_seq.play()) {
        // Without a sound device there is nothing to follow: say so in the bar instead of showing
        // a cursor that never moves.
        m_audio = false;
        m_status->setText(textOr(m_lang, QStringLiteral("NoAudioOutput"),
                              "No sound output is available on this computer, so the score cannot be played. "
                              "You can still export it as a MIDI file.",
                              "这台电脑没有可用的声音输出，无法播放乐谱。仍可将乐谱导出为 MIDI 文件。")
            + (opened.error.isEmpty() ? QString() : QStringLiteral("\n(") + opened.error + u')'));
        m_status->show();
        // With m_audio false, status updates and the play, pause and seek handlers do nothing;
        // stop then only rejects the bar.
        for (QToolButton* b : m_buttons)
            b->setEnabled(false);
        m_slider->setEnabled(false);
        press(2);
        return false;
    }
    m_audio = true;
    // The clock is built once the sequencer knows the length, so records are spread over the real
    // playing time and the tempo map.
    m_clock = PlayCursorClock(m_files.cursorRecords, m_seq.lengthMs(), m_files.tempo, m_files.tempoChanges);
    m_label->setText(playTimeText(0, m_seq.lengthMs()));
    m_timer->start();
    return true;
}

bool PlayBar::readRecord(qint64 index, CursorRecord& out)
{
    // Records have a fixed size, so record n starts at n times kCursorRecordSize; a short read
    // counts as failure and leaves out untouched.
    if (!m_cursor.isOpen() || !m_cursor.seek(index * kCursorRecordSize))
        return false;
    const QByteArray bytes = m_cursor.read(kCursorRecordSize);
    if (bytes.size() != kCursorRecordSize)
        return false;
    out = readCursorRecord(bytes.constData());
    return true;
}

void PlayBar::statusUpdate()
{
    if (!m_audio || m_closed)
        return;
    const SequencerMode mode = m_seq.mode();
    if (mode == SequencerMode::Playing) {
        // m_seenPlaying ensures that a Stopped mode seen before the first Playing poll does not
        // close the bar.
        m_seenPlaying = true;
        const int64_t position = m_seq.positionMs();
        // While the sequencer repeats the same position, m_extrapolated grows by recordsPerUpdate
        // each poll, so recordAt keeps stepping the cursor forward; a new position resets it.
        if (position != m_lastPosition) {
            m_lastPosition = position;
            m_extrapolated = 0;
        }
        const int64_t index = m_clock.recordAt(position, m_extrapolated);
        CursorRecord r;
        if (readRecord(index, r)) {
            m_record = r;
            if (r.page != m_page) {
                // The page pictures were kept during the conversion: flipping is loading one.
                QImage picture(m_files.pictureFolder + QStringLiteral("/m%1.tmp").arg(r.page), "PNG");
                picture.setDevicePixelRatio(m_view.devicePixelRatioF());
                m_view.showPicture(picture);
                m_page = r.page;
            }
            m_view.surface()->setCursorLine(
                r.x / kTwipsPerPixel, r.top / kTwipsPerPixel, r.bottom / kTwipsPerPixel);
            // The view is scrolled to 8 pixels above the cursor's top.
            m_view.scrollToY(r.top / kTwipsPerPixel - 8);
            m_slider->setProgress(m_clock.progress(index));
        }
        m_label->setText(playTimeText(position, m_seq.lengthMs()));
        m_extrapolated += m_clock.recordsPerUpdate(kUpdateMs, index);
        press(0);
    } else if (mode == SequencerMode::Stopped && m_seenPlaying) {
        m_seenPlaying = false;
        m_slider->setProgress(0);
        m_view.surface()->hideCursorLine();
        press(2);
        accept();
    }
}

void PlayBar::playClicked()
{
    if (!m_audio)
        return;
    m_seq.play();
    press(0);
}

void PlayBar::pauseClicked()
{
    if (!m_audio)
        return;
    m_seq.pause();
    press(1);
}

void PlayBar::stopClicked()
{
    if (!m_audio) {
        reject();
        return;
    }
    // Stop ends the playing and the bar with it, whatever the sequencer reported last (paused, or
    // not yet started): waiting for the next status update left the bar open after a pause.
    press(2);
    accept();
}

void PlayBar::seekTo(double fraction)
{
    if (!m_audio)
        return;
    // A fraction of 0.25 on a 60000 ms piece seeks to 15000 ms.
    const int64_t target = std::llround(std::clamp(fraction, 0.0, 1.0) * double(m_seq.lengthMs()));
    m_seq.seek(target);
    // Resetting both makes the next poll treat the new position as fresh, and a paused or stopped
    // sequencer starts playing again.
    m_lastPosition = -1;
    m_extrapolated = 0;
    if (m_seq.mode() != SequencerMode::Playing)
        m_seq.play();
}

void PlayBar::done(int result)
{
    // Reached from accept, reject and the destructor. m_closed lets the cleanup run only once,
    // while QDialog::done still gets every call.
    if (!m_closed) {
        m_closed = true;
        m_timer->stop();
        m_seq.stop();
        m_seq.close();
        m_view.surface()->hideCursorLine();
        m_cursor.close();
        // The MIDI file and the cursor records belong to this play only; the page pictures stay.
        QFile::remove(m_files.midiPath);
        QFile::remove(m_files.cursorPath);
    }
    QDialog::done(result);
}

} // namespace tunola
