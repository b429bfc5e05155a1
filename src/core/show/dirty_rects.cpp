#include "core/show/dirty_rects.h"

#include <cstddef>

namespace showsaver {

namespace {

[[nodiscard]] std::int64_t Area(const Rect& r) {
    return r.IsEmpty() ? 0 : static_cast<std::int64_t>(r.Width()) * r.Height();
}

[[nodiscard]] bool Overlap(const Rect& a, const Rect& b) {
    return !Intersect(a, b).IsEmpty();
}

// How many parts AppendOutside leaves of r around cut, which overlaps it.
[[nodiscard]] int PartsOutside(const Rect& r, const Rect& cut) {
    return (cut.top > r.top ? 1 : 0) + (cut.bottom < r.bottom ? 1 : 0) +
           (cut.left > r.left ? 1 : 0) + (cut.right < r.right ? 1 : 0);
}

// Makes rects[grown], which has just grown, overlap no other rectangle of the list: each one it
// overlaps is joined into it where that is cheap (and the scan starts again, as the joined
// rectangle may reach further), or otherwise cut down to its parts outside it.
void Settle(std::vector<Rect>& rects, std::size_t grown) {
    bool joined = true;
    while (joined) {
        joined = false;
        for (std::size_t other = 0; other < rects.size(); ++other) {
            if (other == grown || !Overlap(rects[grown], rects[other])) {
                continue;
            }
            if (JoinsCheaply(rects[grown], rects[other])) {
                rects[grown] = Union(rects[grown], rects[other]);
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(other));
                if (other < grown) {
                    --grown;
                }
                joined = true;
                break;
            }
            std::vector<Rect> parts;
            AppendOutside(rects[other], rects[grown], parts);
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(other));
            rects.insert(rects.begin() + static_cast<std::ptrdiff_t>(other), parts.begin(),
                         parts.end());
            if (other < grown) {
                grown = grown + parts.size() - 1;
            }
            // The parts lie outside rects[grown]: carry on after them.
            other += parts.size();
            --other;
        }
    }
}

} // namespace

bool JoinsCheaply(const Rect& a, const Rect& b) {
    const std::int64_t joined = Area(Union(a, b)) + kRepaintRectCost;
    const std::int64_t apart =
        Area(a) + Area(b) - Area(Intersect(a, b)) + kRepaintRectCost * (1 + PartsOutside(b, a));
    return joined <= apart;
}

void AppendOutside(const Rect& r, const Rect& cut, std::vector<Rect>& parts) {
    const Rect common = Intersect(r, cut);
    if (common.IsEmpty()) {
        parts.push_back(r);
        return;
    }
    if (common.top > r.top) {
        parts.push_back({r.left, r.top, r.right, common.top});
    }
    if (common.bottom < r.bottom) {
        parts.push_back({r.left, common.bottom, r.right, r.bottom});
    }
    if (common.left > r.left) {
        parts.push_back({r.left, common.top, common.left, common.bottom});
    }
    if (common.right < r.right) {
        parts.push_back({common.right, common.top, r.right, common.bottom});
    }
}

void MergeDirtyRects(std::vector<Rect>& rects) {
    std::vector<Rect> merged;
    merged.reserve(rects.size());
    std::vector<Rect> pending;
    for (const Rect& rect : rects) {
        pending.assign(1, rect);
        for (std::size_t next = 0; next < pending.size(); ++next) {
            const Rect piece = pending[next];
            std::size_t hit = 0;
            while (hit < merged.size() && !Overlap(merged[hit], piece)) {
                ++hit;
            }
            if (hit == merged.size()) {
                merged.push_back(piece);
            } else if (JoinsCheaply(merged[hit], piece)) {
                merged[hit] = Union(merged[hit], piece);
                Settle(merged, hit);
            } else {
                // The parts are checked against the rest of the list in their turn.
                AppendOutside(piece, merged[hit], pending);
            }
        }
    }
    rects = std::move(merged);
}

} // namespace showsaver
