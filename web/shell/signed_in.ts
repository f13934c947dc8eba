// Module-wide session flags shared by the fetch wrapper, the session gate and the router.

let signedIn = false;
let signedOutHandler: (() => void) | null = null;

/** True once the session gate found a native session; false at page load. */
export function isSignedIn(): boolean {
  return signedIn;
}

export function setSignedInFlag(value: boolean): void {
  signedIn = value;
}

/** One handler, module-wide; a later call replaces the earlier one. */
export function setSignedOutHandler(handler: (() => void) | null): void {
  signedOutHandler = handler;
}

// May run several times when several requests find the device signed out together.
export function notifySignedOut(): void {
  signedOutHandler?.();
}
