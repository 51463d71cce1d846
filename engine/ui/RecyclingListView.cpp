/*
 * Shows a long list with a small set of items, hiding those that leave the view and reusing them
 * from pools kept per template name. Dragging, gliding and snapping change _scroll, then fill()
 * adds, recycles and places items, and updateNearest() reports which one is closest to the snap
 * point. Each item's _start is a position along the list that scrolling does not change; place()
 * subtracts _scroll to get the position on screen. updateNearest() has to follow fill(), because
 * it compares the distances fill() has just stored. Starts are relative to whichever item was
 * placed first, so no total length is needed.
 */
#include "engine/ui/RecyclingListView.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/assets/Template.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

namespace {
constexpr int MAX_ITEMS_PER_FILL = 256;  // a zero-sized template must not loop forever
}

RectTransform* RecyclingListItem::CachedRectTransform() const {
    return AsRectTransform(GetTransform());
}

// Copies the settings alone. Shown items, pools, the provider and the scroll state stay at their
// defaults, because the items belong to the original list; the copy needs its own InitListView.
RecyclingListView::RecyclingListView(const RecyclingListView& other)
    : Component(other),
      UiEventHandler(other),
      arrangement(other.arrangement),
      itemTemplates(other.itemTemplates),
      container(other.container),
      viewport(other.viewport),
      itemSnapEnable(other.itemSnapEnable),
      viewPortSnapPivot(other.viewPortSnapPivot),
      itemSnapPivot(other.itemSnapPivot),
      snapVecThreshold(other.snapVecThreshold),
      snapMoveMaxSpeed(other.snapMoveMaxSpeed),
      snapSmoothTime(other.snapSmoothTime),
      snapFinishThreshold(other.snapFinishThreshold),
      inertia(other.inertia),
      decelerationRate(other.decelerationRate) {}

void RecyclingListView::OnCloned(const CloneMap& map) {
    // The copied references still name the original's objects until they go through the map.
    container = map.Remap(container);
    viewport = map.Remap(viewport);
    for (ItemTemplate& t : itemTemplates) {
        t.object = map.Remap(t.object);
    }
}

RectTransform* RecyclingListView::ContainerTrans() const {
    if (RectTransform* c = container.Get()) {
        return c;
    }
    return AsRectTransform(GetTransform());
}

RectTransform* RecyclingListView::ViewPortTrans() const {
    if (RectTransform* v = viewport.Get()) {
        return v;
    }
    return AsRectTransform(GetTransform());
}

float RecyclingListView::viewLength() const {
    const RectTransform* v = ViewPortTrans();
    if (v == nullptr) {
        return 0.0f;
    }
    const UiRect r = v->Rect();
    return arrangement == Arrangement::LeftToRight ? r.width : r.height;
}

float RecyclingListView::itemSize(const RecyclingListItem& item) const {
    const RectTransform* rt = item.CachedRectTransform();
    if (rt == nullptr) {
        return 0.0f;
    }
    const UiRect r = rt->Rect();
    return arrangement == Arrangement::LeftToRight ? r.width : r.height;
}

void RecyclingListView::InitListView(int count, ItemProvider provider) {
    recycleAll();
    _provider = std::move(provider);
    // All negative counts are stored as -1, and the index clamps in this class apply to positive
    // counts alone.
    _count = count < 0 ? -1 : count;
    _scroll = 0.0f;
    _velocity = 0.0f;
    _snapVelocity = 0.0f;
    _bSnapTargetSet = false;
    _bSnapping = false;
    _bSettled = false;
    // A value no ordinary index has, so the first updateNearest reports an item even when that
    // item is index 0.
    _nearestIndex = INT32_MIN;
    _anchorIndex = 0;
    _anchorStart = 0.0f;
    fill();
    updateNearest();
}

void RecyclingListView::SetListItemCount(int count, bool resetPosition) {
    _count = count < 0 ? -1 : count;
    _bSettled = false;
    if (resetPosition) {
        InitListView(_count, _provider);
        return;
    }
    // Drop items past the new end, then refill.
    while (!_shown.empty() && (!_shown.back() || !IsValidIndex(_shown.back()->ItemIndex))) {
        recycle(_shown.back().Get());
        _shown.pop_back();
    }
    while (!_shown.empty() && (!_shown.front() || !IsValidIndex(_shown.front()->ItemIndex))) {
        recycle(_shown.front().Get());
        _shown.pop_front();
    }
    fill();
}

RecyclingListItem* RecyclingListView::NewListViewItem(const std::string& name) {
    const ItemTemplate* tpl = nullptr;
    for (const ItemTemplate& t : itemTemplates) {
        if (t.name == name) {
            tpl = &t;
            break;
        }
    }
    if (tpl == nullptr) {
        Log::Warn("UI: list {} has no item template \"{}\"", GetSceneObject().Name(), name);
        return nullptr;
    }
    // Pooled items can be destroyed while they wait, so dead entries are discarded until a live
    // one turns up. A reused item keeps its old contents and its IsInitHandlerCalled value, so the
    // provider has to write whatever depends on the index.
    auto& pool = _pool[name];
    while (!pool.empty()) {
        RecyclingListItem* item = pool.back().Get();
        pool.pop_back();
        if (item != nullptr && !item->IsDestroyPending()) {
            item->GetSceneObject().SetActive(true);
            return item;
        }
    }
    RectTransform* parent = ContainerTrans();
    SceneObject* parentObj = parent != nullptr ? &parent->GetSceneObject() : &GetSceneObject();
    SceneObject* made = nullptr;
    // A live object takes precedence over a template path when both are set.
    if (SceneObject* original = tpl->object.Get()) {
        Scene* scene = GetScene();
        if (scene == nullptr) {
            return nullptr;
        }
        made = scene->Instantiate(*original, parentObj, false);
    } else if (!tpl->templatePath.empty()) {
        auto t = Template::Load(tpl->templatePath);
        if (!t) {
            return nullptr;
        }
        made = &parentObj->AddChild(t->Instantiate(), false);
    }
    if (made == nullptr) {
        Log::Warn("UI: item template \"{}\" of list {} has nothing to copy", name,
                  GetSceneObject().Name());
        return nullptr;
    }
    made->SetName(name);
    // The copied original may itself be inactive, so the copy is switched on explicitly.
    made->SetActive(true);
    auto* item = made->GetComponent<RecyclingListItem>();
    // A template need not carry the component; it is added to the copy when absent.
    if (item == nullptr) {
        item = made->AddComponent<RecyclingListItem>();
    }
    item->ItemTemplateName = name;
    item->Padding = tpl->padding;
    item->IsInitHandlerCalled = false;
    item->_list = this;
    return item;
}

RecyclingListItem* RecyclingListView::provide(int index) {
    if (!_provider || !IsValidIndex(index)) {
        return nullptr;
    }
    RecyclingListItem* item = _provider(*this, index);
    if (item == nullptr) {
        return nullptr;
    }
    // Assigned after the provider returns, so a provider must use its index argument: on a reused
    // item, ItemIndex still holds the earlier value.
    item->ItemIndex = index;
    item->_list = this;
    // Items hang from the container's start edge, centred across the axis.
    if (RectTransform* rt = item->CachedRectTransform()) {
        const glm::vec2 anchor =
            arrangement == Arrangement::LeftToRight ? glm::vec2(0.0f, 0.5f) : glm::vec2(0.5f, 1.0f);
        if (rt->AnchorMin() != anchor || rt->AnchorMax() != anchor) {
            // Keep the size the template gave it.
            const glm::vec2 size = rt->Rect().Size();
            RectPlacement p = rt->Placement();
            p.anchorMin = p.anchorMax = anchor;
            p.sizeDelta = size;
            p.anchoredPosition = glm::vec2(0.0f);
            rt->SetPlacement(p);
        }
    }
    return item;
}

void RecyclingListView::recycle(RecyclingListItem* item) {
    if (item == nullptr) {
        return;
    }
    // Hides the item and files it under its template name for NewListViewItem to find. It stays in
    // _shown until the caller removes it.
    item->GetSceneObject().SetActive(false);
    _pool[item->ItemTemplateName].emplace_back(item);
}

void RecyclingListView::recycleAll() {
    for (const auto& r : _shown) {
        recycle(r.Get());
    }
    _shown.clear();
}

void RecyclingListView::place(RecyclingListItem& item) {
    RectTransform* rt = item.CachedRectTransform();
    if (rt == nullptr) {
        return;
    }
    const float size = itemSize(item);
    glm::vec2 p = rt->AnchoredPosition();
    if (arrangement == Arrangement::LeftToRight) {
        // Adds the pivot's share so that the item's leading edge lands at _start - _scroll. With
        // start 300, scroll 250, size 100 and pivot 0.5, the pivot goes to 100 and the left edge
        // to 50. The vertical case measures down from the top, hence the negation and the 1 -
        // pivot. The cross-axis position is not touched.
        p.x = item._start - _scroll + size * rt->Pivot().x;
    } else {
        p.y = -(item._start - _scroll) - size * (1.0f - rt->Pivot().y);
    }
    rt->SetAnchoredPosition(p);
}

void RecyclingListView::fill() {
    // The provider runs inside this method and may call back into the list; a nested fill()
    // returns at once rather than adding items under the running loops.
    if (_bInFill || !_provider || _count == 0) {
        return;
    }
    _bInFill = true;
    // The loops below dereference entries unchecked, so references to destroyed items have to go
    // first.
    std::erase_if(_shown, [](const Ref<RecyclingListItem>& r) { return !r; });
    const float L = viewLength();
    const float viewStart = _scroll;
    const float viewEnd = _scroll + L;
    if (_shown.empty()) {
        // With nothing shown, filling resumes from the last remembered first item and its start,
        // or from those set by InitListView, MovePanelToItemIndex or RefreshAllShownItem.
        int index = _anchorIndex;
        if (!IsValidIndex(index)) {
            index = _count > 0 ? std::clamp(index, 0, _count - 1) : 0;
        }
        if (RecyclingListItem* item = provide(index)) {
            item->_start = _anchorStart;
            _shown.emplace_back(item);
        }
    }
    // The cap counts for one direction in one call, and a later fill() continues from the items
    // already added.
    int guard = 0;
    // Forward: keep adding while the last item's end (with its spacing) is inside the view.
    while (!_shown.empty() && guard++ < MAX_ITEMS_PER_FILL) {
        RecyclingListItem& back = *_shown.back();
        // For a view of 400 at scroll 0 and items of 100 with padding 10, the starts are 0, 110,
        // 220 and 330. The fourth item's end is 440, so filling stops there.
        const float end = back._start + itemSize(back) + back.Padding;
        if (end >= viewEnd || !IsValidIndex(back.ItemIndex + 1)) {
            break;
        }
        RecyclingListItem* next = provide(back.ItemIndex + 1);
        if (next == nullptr) {
            break;
        }
        next->_start = end;
        _shown.emplace_back(next);
    }
    guard = 0;
    while (!_shown.empty() && guard++ < MAX_ITEMS_PER_FILL) {
        RecyclingListItem& front = *_shown.front();
        if (front._start <= viewStart || !IsValidIndex(front.ItemIndex - 1)) {
            break;
        }
        RecyclingListItem* prev = provide(front.ItemIndex - 1);
        if (prev == nullptr) {
            break;
        }
        // Padding belongs to the earlier of two neighbours, matching the forward loop. Starts may
        // be negative: an item of size 100 and padding 10 placed before one at 0 starts at -110.
        prev->_start = front._start - itemSize(*prev) - prev->Padding;
        _shown.emplace_front(prev);
    }
    // Recycle items wholly outside the view, keeping at least one.
    while (_shown.size() > 1) {
        RecyclingListItem& front = *_shown.front();
        if (front._start + itemSize(front) + front.Padding >= viewStart) {
            break;
        }
        recycle(&front);
        _shown.pop_front();
    }
    while (_shown.size() > 1) {
        RecyclingListItem& back = *_shown.back();
        // The limits here agree with the filling loops: an item is added after the last one when
        // its start is before the view's end, so it is not recycled again in the same pass.
        if (back._start <= viewEnd) {
            break;
        }
        recycle(&back);
        _shown.pop_back();
    }
    if (!_shown.empty()) {
        // Remembered for the case where _shown becomes empty before the next fill(), for example
        // when its items are destroyed.
        _anchorIndex = _shown.front()->ItemIndex;
        _anchorStart = _shown.front()->_start;
    }
    // Every shown item is placed again, since a change of _scroll moves them all, including those
    // that were already present.
    for (const auto& r : _shown) {
        place(*r);
    }
    UpdateAllShownItemSnapData();
    _bInFill = false;
}

float RecyclingListView::shiftToSnap(const RecyclingListItem& item) const {
    // Along the list, scroll grows rightwards or downwards; the reported distance is signed by
    // screen direction (x right, y up), so a vertical list's sign is the other way round.
    const float d = distanceOf(item);
    return arrangement == Arrangement::LeftToRight ? -d : d;
}

float RecyclingListView::distanceOf(const RecyclingListItem& item) const {
    const float L = viewLength();
    const float size = itemSize(item);
    if (arrangement == Arrangement::LeftToRight) {
        const float snap = _scroll + L * viewPortSnapPivot.x;
        return snap - (item._start + size * itemSnapPivot.x);
    }
    // Pivots count upwards but the list runs downwards, so both are flipped. With scroll 100, a
    // view of 400 and pivots of 0.5, the snap point is 300; an item starting at 310 with size 100
    // has its point at 360, a distance of 60.
    const float snap = _scroll + L * (1.0f - viewPortSnapPivot.y);
    // As the header says: an item below the snap point (further down the list) is positive, as
    // one left of it is in a horizontal list.
    return (item._start + size * (1.0f - itemSnapPivot.y)) - snap;
}

void RecyclingListView::UpdateAllShownItemSnapData() {
    for (const auto& r : _shown) {
        if (RecyclingListItem* item = r.Get()) {
            item->DistanceWithViewPortSnapCenter = distanceOf(*item);
        }
    }
}

void RecyclingListView::ClearSnapData() {
    _bSnapTargetSet = false;
    _bSnapping = false;
    _snapVelocity = 0.0f;
}

// Takes a position among the shown items, 0 being the first one, and not an index into the whole
// list; GetShownItemByItemIndex takes the latter.
RecyclingListItem* RecyclingListView::GetShownItemByIndex(int position) const {
    if (position < 0 || position >= static_cast<int>(_shown.size())) {
        return nullptr;
    }
    return _shown[static_cast<std::size_t>(position)].Get();
}

RecyclingListItem* RecyclingListView::GetShownItemByItemIndex(int itemIndex) const {
    for (const auto& r : _shown) {
        if (r && r->ItemIndex == itemIndex) {
            return r.Get();
        }
    }
    return nullptr;
}

int RecyclingListView::GetIndexInShownItemList(const RecyclingListItem* item) const {
    for (std::size_t i = 0; i < _shown.size(); ++i) {
        if (_shown[i].Get() == item) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void RecyclingListView::SetSnapTargetItemIndex(int itemIndex) {
    if (_count == 0) {
        return;
    }
    if (_count > 0) {
        itemIndex = std::clamp(itemIndex, 0, _count - 1);
    }
    _snapTarget = itemIndex;
    _bSnapTargetSet = true;
    // Set directly, so Step begins moving without waiting for the speed threshold, and does so
    // even with itemSnapEnable off. The glide is stopped so that it does not compete with the
    // snap.
    _bSnapping = true;
    _bSettled = false;
    _velocity = 0.0f;
}

void RecyclingListView::MovePanelToItemIndex(int itemIndex, float offset) {
    recycleAll();
    if (_count > 0) {
        itemIndex = std::clamp(itemIndex, 0, _count - 1);
    }
    _anchorIndex = itemIndex;
    // Jumps by renumbering: _scroll stays the same and the target gets a start relative to it. At
    // scroll 500 with offset 20 the item starts at 520 and appears 20 from the view's start. The
    // items in between are not created, unlike in a long scroll.
    _anchorStart = _scroll + offset;
    _velocity = 0.0f;
    _bSettled = false;
    fill();
    updateNearest();
}

void RecyclingListView::RefreshAllShownItem() {
    if (_shown.empty()) {
        fill();
        return;
    }
    // Keeps the first item's index and start, so the list does not jump while the provider
    // supplies every item anew. Starts of items already shown are not recomputed by fill(), so
    // this is also the way to close up the list after an item has changed size.
    const int first = _shown.front()->ItemIndex;
    const float start = _shown.front()->_start;
    recycleAll();
    _anchorIndex = first;
    _anchorStart = start;
    fill();
}

void RecyclingListView::updateNearest() {
    RecyclingListItem* best = nullptr;
    float bestDist = 0.0f;
    for (const auto& r : _shown) {
        RecyclingListItem* item = r.Get();
        if (item == nullptr) {
            continue;
        }
        const float d = std::abs(item->DistanceWithViewPortSnapCenter);
        // Of two equally distant items, the earlier one in the list wins.
        if (best == nullptr || d < bestDist) {
            best = item;
            bestDist = d;
        }
    }
    if (best != nullptr && best->ItemIndex != _nearestIndex) {
        // Stored before the event, so a listener that leads back here does not trigger the same
        // report again.
        _nearestIndex = best->ItemIndex;
        onSnapNearestChanged.Invoke(*this, *best);
    }
}

float RecyclingListView::cursorAlong(glm::vec2 screen) const {
    const RectTransform* v = ViewPortTrans();
    if (v == nullptr) {
        return 0.0f;
    }
    // Measuring in the viewport's local space gives the same units as _scroll, whatever the scale
    // of the canvas.
    const glm::vec3 local = v->InverseTransformPoint({screen.x, screen.y, 0.0f});
    // Scroll grows rightwards or downwards.
    return arrangement == Arrangement::LeftToRight ? local.x : -local.y;
}

void RecyclingListView::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button == PointerButton::Left) {
        _velocity = 0.0f;
    }
}

void RecyclingListView::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left) {
        return;
    }
    _bDragging = true;
    // A drag overrides a running snap and drops a requested target. Clearing _bSettled lets
    // snapping start again after release.
    _bSnapping = false;
    _bSnapTargetSet = false;
    _bSettled = false;
    // From where the finger went down, so the items stay under it.
    _dragStartCursor = cursorAlong(e.pressPosition);
    _dragStartScroll = _scroll;
    // Matches _scroll so that the first speed sample in Step covers this drag alone.
    _prevScroll = _scroll;
}

void RecyclingListView::OnDrag(PointerEventData& e) {
    if (!_bDragging || e.button != PointerButton::Left) {
        return;
    }
    // Computed from the drag's start rather than step by step, so rounding errors do not add up.
    // In a horizontal list that began at scroll 200, moving the pointer 30 to the right gives 170,
    // and the items move right with it.
    _scroll = _dragStartScroll - (cursorAlong(e.position) - _dragStartCursor);
    fill();
    updateNearest();
}

void RecyclingListView::OnEndDrag(PointerEventData& e) {
    if (e.button == PointerButton::Left) {
        // The velocity gathered during the drag is kept, and Step turns it into the glide.
        _bDragging = false;
    }
}

void RecyclingListView::LateUpdate() { Step(GetTime().UnscaledDeltaTime()); }

void RecyclingListView::Step(float dt) {
    // The drag speed below divides by dt.
    if (dt <= 0.0f) {
        return;
    }
    if (_bDragging) {
        if (inertia) {
            const float v = (_scroll - _prevScroll) / dt;
            // Blends towards the newest speed so that one uneven frame does not decide the glide.
            // At dt 0.05 the weight is 0.5, taking a velocity of 0 halfway to the sample; from 0.1
            // on the weight is capped at 1 to avoid overshooting it.
            _velocity += (v - _velocity) * std::min(dt * 10.0f, 1.0f);
        }
        _prevScroll = _scroll;
    } else {
        if (std::abs(_velocity) > 0.0f) {
            // The rate is the share of speed left after one second, which makes the glide
            // independent of frame rate: with 0.25, one step of 0.5 s halves the speed, as do two
            // steps of 0.25 s together.
            _velocity *= std::pow(decelerationRate, dt);
            if (std::abs(_velocity) < 1.0f || !inertia) {
                _velocity = 0.0f;
            }
            _scroll += _velocity * dt;
        }
        if (itemSnapEnable || _bSnapTargetSet) {
            // Waits until the glide is slow enough. _bSettled prevents a finished snap from
            // starting over each frame; a drag, a count change, a panel move or a new target
            // clears it.
            if (!_bSnapping && !_bSettled && std::abs(_velocity) < snapVecThreshold &&
                !_shown.empty()) {
                _bSnapping = true;
            }
            if (_bSnapping) {
                _velocity = 0.0f;
                RecyclingListItem* target = nullptr;
                if (_bSnapTargetSet) {
                    target = GetShownItemByItemIndex(_snapTarget);
                } else {
                    target = GetShownItemByItemIndex(_nearestIndex);
                }
                float goal = _scroll;
                if (target != nullptr) {
                    goal = _scroll + shiftToSnap(*target);
                } else if (_bSnapTargetSet && !_shown.empty()) {
                    // Not in view yet: head for it by the shown items' average extent.
                    float extent = 0.0f;
                    for (const auto& r : _shown) {
                        extent += itemSize(*r) + r->Padding;
                    }
                    extent /= static_cast<float>(_shown.size());
                    const RecyclingListItem* ref = _shown.front().Get();
                    // With the first shown item at index 2, a target of 10 and an average extent
                    // of 110, the goal lies 880 beyond that item's own shift. The estimate is
                    // renewed each step until the target is shown and its exact distance takes
                    // over.
                    goal = _scroll + shiftToSnap(*ref) +
                           extent * static_cast<float>(_snapTarget - ref->ItemIndex);
                }
                float speed = _snapVelocity;
                float next = SmoothDamp(_scroll, goal, speed, snapSmoothTime, dt);
                const float maxStep = snapMoveMaxSpeed * dt;
                // Limits the step whatever SmoothDamp returns: a maximum speed of 2000 at dt 0.02
                // allows 40 units.
                next = std::clamp(next, _scroll - maxStep, _scroll + maxStep);
                _snapVelocity = speed;
                _scroll = next;
                // An estimated goal cannot end the snap, because a shown target is required.
                if (target != nullptr && std::abs(goal - _scroll) < snapFinishThreshold) {
                    // Lands exactly on the goal and clears the snap state before the events, so a
                    // listener can request a new target without having it wiped here. The refill
                    // comes first so that listeners see the final positions.
                    _scroll = goal;
                    _bSnapping = false;
                    _bSnapTargetSet = false;
                    _bSettled = true;
                    _snapVelocity = 0.0f;
                    fill();
                    updateNearest();
                    if (RecyclingListItem* done = GetShownItemByItemIndex(target->ItemIndex)) {
                        onSnapItemFinished.Invoke(*this, *done);
                    }
                    _velocity = 0.0f;
                    return;
                }
            }
        }
    }
    // Runs even when nothing has moved, so a changed view length is picked up on the next step.
    fill();
    updateNearest();
}

}  // namespace engine
