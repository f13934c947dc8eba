function applyViewportVars(): void {
  const viewport = globalThis.visualViewport;
  const style = document.documentElement.style;
  style.setProperty('--app-height', `${viewport ? viewport.height : globalThis.innerHeight}px`);
  style.setProperty('--app-top', `${viewport ? viewport.offsetTop : 0}px`);
}

/** Keeps --app-height and --app-top in step with the visual viewport. */
export function setViewportVars(): void {
  applyViewportVars();
  globalThis.visualViewport?.addEventListener('resize', applyViewportVars);
  globalThis.visualViewport?.addEventListener('scroll', applyViewportVars);
  globalThis.addEventListener('resize', applyViewportVars);
}
