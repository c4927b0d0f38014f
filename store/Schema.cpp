/*
 * Holds the SQL text that lays out a new document's tables; run once, it gives the `mem` rows
 * their automatic record numbers and two indexes.
 */
#include "store/Schema.h"

namespace tunola {

// One string with several statements, so whatever runs it must accept more than one statement per
// call.
const char* const kDocumentSchema = R"sql(
CREATE TABLE header (
  name TEXT, jiepai INTEGER, diao INTEGER, speed INTEGER, copyright TEXT,
  picw REAL, pich REAL, sign TEXT, ver TEXT, nextonlyid INTEGER);
CREATE TABLE mem (
  bh INTEGER PRIMARY KEY AUTOINCREMENT,
  t INTEGER, p INTEGER, x REAL, y REAL, w REAL, h REAL,
  fn TEXT, fs REAL, fc INTEGER, fb INTEGER, fi INTEGER,
  bak TEXT, exp TEXT, note INTEGER, angle INTEGER, onlyid INTEGER,
  datap TEXT, draw TEXT);
CREATE INDEX mem_page_y ON mem (p, y);
CREATE INDEX mem_onlyid ON mem (onlyid);
CREATE TABLE template (page INTEGER, templatename TEXT, templatedata TEXT);
CREATE TABLE tract (t INTEGER, n TEXT, q INTEGER, v REAL);
CREATE TABLE playlist ("次序" INTEGER, "音块" TEXT, "音轨" INTEGER);
)sql";

} // namespace tunola
