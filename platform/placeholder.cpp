// Keeps the core library non-empty until the first platform sources land.
namespace {
[[maybe_unused]] constexpr int kPlaceholder = 0;
}
