// Registers the game's component types with the engine's reflection (filled in as the game grows).
namespace kerbside {
void registerGameTypes() {}
}  // namespace kerbside
