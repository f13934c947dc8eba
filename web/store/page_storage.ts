// The page's own storages, for the few readers that run before the application is built: the
// start settings, the start state's session check and the install id of the fetch wrapper's
// requests. Everything the root builds is given the platform's storage instead. A storage the
// page refuses reads as none.
function reach(read: () => Storage | undefined): Storage | undefined {
  try {
    return read() ?? undefined;
  } catch {
    return undefined;
  }
}

export const pageLocalStorage = (): Storage | undefined => reach(() => globalThis.localStorage);

export const pageSessionStorage = (): Storage | undefined => reach(() => globalThis.sessionStorage);
