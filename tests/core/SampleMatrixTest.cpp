// Who writes a sample matrix, by type: gData reads whatever it holds and
// writes none of it, a window's own handle writes its samples, and a binding
// of a window's samples to gData lasts one scope.
#include "core/mGlobData.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

template <class T>
concept WritesCells = requires(T& m) { m(0, 0) = 1.0; };
template <class T>
concept WritesRows = requires(T& m) { m.Row(0)[0] = 1.0; };
template <class T>
concept Resizes = requires(T& m) { m.RedimPreserve(0); } || requires(T& m) { m.Reserve(0); };

using Slot = std::remove_cvref_t<decltype(gData)>;

// A command binds a window's samples to gData read only: nothing reached
// through gData, the read-only bind, writes them, resizes them or hands out
// a handle that could.
static_assert(!WritesCells<Slot> && !WritesRows<Slot> && !Resizes<Slot>);
static_assert(!std::is_convertible_v<Slot&, SampleMatrix&>);
static_assert(!std::is_convertible_v<Slot&, SharedMatrix> && !std::is_constructible_v<SharedMatrix, Slot&>);
// A window writes its own samples through its own handle.
static_assert(WritesCells<SharedMatrix> && WritesRows<SharedMatrix> && Resizes<SharedMatrix>);

SharedMatrix shown(double v)
{
    SharedMatrix m;
    m.Redim(1, 4);
    m(1, 2) = v;
    return m;
}

} // namespace

TEST(SampleMatrix, ABindingLastsOneScopeAndTheWindowOwnsWhatItTakes)
{
    SampleSlot slot;
    slot.Fresh(0, 9);
    const auto loaded = slot.Watch();
    ASSERT_NE(slot.Loaded(), nullptr);

    SharedMatrix window = shown(7);
    {
        SampleBinding bind(slot, window);
        // The window's own matrix, read, never given to write.
        EXPECT_TRUE(slot.Shares(window));
        EXPECT_EQ(slot.Row(1).data(), window.Row(1).data());
        EXPECT_EQ(slot.Loaded(), nullptr);
        // A reader inside the scope fills a new matrix, which the window takes.
        slot.Fresh(1, 2)(1, 1) = 3;
        window = bind.TakeLoaded();
        EXPECT_EQ(window(1, 1), 3);
        EXPECT_TRUE(slot.Shares(window));
        EXPECT_EQ(slot.Loaded(), nullptr);
        // Taken once: nothing more to take.
        EXPECT_EQ(bind.TakeLoaded().LastSample(), -1);
    }
    // The slot holds again what it held before, and not the window's.
    EXPECT_FALSE(slot.Shares(window));
    EXPECT_EQ(slot.LastSample(), 9);
    EXPECT_FALSE(loaded.expired());
    EXPECT_EQ(slot.Loaded(), loaded.lock().get());

    // The window's samples go with the window.
    const auto taken = window.Watch();
    window.Clear();
    EXPECT_TRUE(taken.expired());
}
