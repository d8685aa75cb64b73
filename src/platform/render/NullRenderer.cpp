#include "platform/render/NullRenderer.h"

namespace kb {

NullRenderer::~NullRenderer() { releaseAll(); }

void NullRenderer::draw(const FramePlan& plan, const Environment&, const DrawList& list, RenderStats& stats) {
  // The calls GlRenderer makes for this plan: sky, groups, batch groups, one for shadows, one per particle
  // range.
  stats.drawCalls = 1 + int(plan.groups.size()) + int(plan.batchGroups.size()) +
                    (plan.shadows.empty() ? 0 : 1) + int(list.particleRanges().size());
}

}  // namespace kb
