#pragma once
// Page script resolving with the wall-clock time of the first contentful paint, however late it
// comes. The start-up bench measures the application and the bare window with this same script.
namespace orvane {
inline constexpr const char* kFirstPaintScript = R"js(
return await new Promise((resolve) => {
  const at = (e) => performance.timeOrigin + e.startTime;
  const seen = performance.getEntriesByName('first-contentful-paint')[0];
  if (seen) return resolve(at(seen));
  new PerformanceObserver((list, observer) => {
    const e = list.getEntries().find((x) => x.name === 'first-contentful-paint');
    if (e) { observer.disconnect(); resolve(at(e)); }
  }).observe({ type: 'paint', buffered: true });
});
)js";
}  // namespace orvane
