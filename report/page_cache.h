#pragma once

#include <cstdint>
#include <vector>

#include <QImage>

#include "report/report_page.h"

namespace tarvex {

// Drawing of the report page. Every line is drawn with QPainter at its
// point; the page cache gives the same pixels more quickly by keeping what
// pages share.

// Every line drawn in order on a fresh white page with the banner: the
// drawing every other path must match, and the one used away from the
// application's thread. A Format_RGB32 raster.
QImage DrawPagePlainly(const ReportPageContent& content);

class PageCache;

// The cache of the application's thread, made on first use and freed with
// the application object; null on any other thread or without one.
PageCache* PageCacheForThisThread();

// The page of `content` in the cache's kept raster (Format_RGB32), valid
// until the next call: the pixels DrawPagePlainly gives.
const QImage& DrawCachedPage(PageCache& cache, const ReportPageContent& content);

// That page as a JPEG file, the same bytes as encoding its pixels, with
// only the rows changed since the last file converted again. Needs a
// little-endian machine, where the raster's words are BGRX bytes.
std::vector<std::uint8_t> EncodeCachedPage(PageCache& cache, const ReportPageContent& content);

}  // namespace tarvex
