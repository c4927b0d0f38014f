#pragma once

#include <QRectF>
#include <QString>

// The selections the program runs on a document. Each one is a fixed statement with bound
// parameters: nothing taken from record data or user input ever becomes part of SQL text.
namespace tunola {

// The tables of a document.
enum class Table { Header, Mem, Template, Tract, Playlist };

struct Selection {
    enum class Kind {
        Header, // the header row
        Templates, // all `template` rows, in row order
        Tracks, // `tract` ordered by `t`
        TrackByT, // `tract` with `t` = a
        Playlist, // all `playlist` rows
        InsertCursor, // `mem`, no rows: a cursor to add records through
        AllRecords, // every record; order from `order`
        ByBh, // `bh` = a
        ByOnlyId, // `onlyid` = a
        Layer, // `t` = a, by y
        LayerOnPage, // `t` = a and `p` = b, by y
        Page, // `p` = a, by y
        PageNotBarCount, // `p` = a and `bak` not "BC", by y
        BarCountOnPage, // `bak` = "BC" and `p` = a
        BarCountBelowPage, // `bak` = "BC" and `p` < a
        NoteBarCountOnPage, // `t` = 1 and `bak` = "BC" and `p` = a
        PageNumberOnPage, // `bak` = "YM" and `p` = a
        PageNumbers, // every `bak` = "YM" record
        TitleRecords, // `bak` containing "BT"
        GroupContaining, // `datap` containing "|" & a & "|"
        NoteLinesOnPage, // `t` = 1 and `note` true and `p` = a
        LayerOnPageYLess, // `t` = a and `p` = b and `y` < y1, by y descending
        PageYGreater, // `p` = a and `y` > y1, by y
        PageYBetween, // `p` = a and y1 < `y` < y2, by y
        Groups, // `t` = 4, by y
        NoteAndWordLayers, // `t` = 1 or 2, by y
        CentreInRect, // centre point inside `rect` (inclusive), `p` = a, `bak` not "BC", by y
        PagesFrom, // `p` >= a (page shifting), by y
    };
    enum class Order { None, ByY, ByPageDescending };

    Kind kind = Kind::Header;
    Order order = Order::None;
    int a = 0;
    int b = 0;
    double y1 = 0;
    double y2 = 0;
    QRectF rect; // left/top/right/bottom bounds for CentreInRect

    Table table() const;

    static Selection make(Kind k, Order o = Order::None, int a = 0, int b = 0, double y1 = 0, double y2 = 0)
    {
        Selection s;
        s.kind = k;
        s.order = o;
        s.a = a;
        s.b = b;
        s.y1 = y1;
        s.y2 = y2;
        return s;
    }

    static Selection header() { return make(Kind::Header); }
    static Selection templates() { return make(Kind::Templates); }
    static Selection tracks() { return make(Kind::Tracks); }
    static Selection trackByT(int t) { return make(Kind::TrackByT, Order::None, t); }
    static Selection playlist() { return make(Kind::Playlist); }
    static Selection insertCursor() { return make(Kind::InsertCursor); }
    static Selection allRecords(Order o = Order::None) { return make(Kind::AllRecords, o); }
    static Selection byBh(int bh) { return make(Kind::ByBh, Order::None, bh); }
    static Selection byOnlyId(int id) { return make(Kind::ByOnlyId, Order::None, id); }
    static Selection layer(int t) { return make(Kind::Layer, Order::ByY, t); }
    static Selection layerOnPage(int t, int p) { return make(Kind::LayerOnPage, Order::ByY, t, p); }
    static Selection page(int p) { return make(Kind::Page, Order::ByY, p); }
    static Selection pageNotBarCount(int p) { return make(Kind::PageNotBarCount, Order::ByY, p); }
    static Selection barCountOnPage(int p) { return make(Kind::BarCountOnPage, Order::None, p); }
    static Selection barCountBelowPage(int p) { return make(Kind::BarCountBelowPage, Order::None, p); }
    static Selection noteBarCountOnPage(int p) { return make(Kind::NoteBarCountOnPage, Order::None, p); }
    static Selection pageNumberOnPage(int p) { return make(Kind::PageNumberOnPage, Order::None, p); }
    static Selection pageNumbers() { return make(Kind::PageNumbers); }
    static Selection titleRecords() { return make(Kind::TitleRecords); }
    static Selection groupContaining(int id) { return make(Kind::GroupContaining, Order::None, id); }
    static Selection noteLinesOnPage(int p) { return make(Kind::NoteLinesOnPage, Order::None, p); }
    static Selection layerOnPageYLess(int t, int p, double y)
    {
        return make(Kind::LayerOnPageYLess, Order::None, t, p, y);
    }
    static Selection pageYGreater(int p, double y) { return make(Kind::PageYGreater, Order::ByY, p, 0, y); }
    static Selection pageYBetween(int p, double yFrom, double yTo)
    {
        return make(Kind::PageYBetween, Order::ByY, p, 0, yFrom, yTo);
    }
    static Selection groups() { return make(Kind::Groups, Order::ByY); }
    static Selection noteAndWordLayers() { return make(Kind::NoteAndWordLayers, Order::ByY); }
    static Selection centreInRect(int p, const QRectF& r)
    {
        Selection s = make(Kind::CentreInRect, Order::ByY, p);
        s.rect = r;
        return s;
    }
    static Selection pagesFrom(int p) { return make(Kind::PagesFrom, Order::ByY, p); }
};

} // namespace tunola
