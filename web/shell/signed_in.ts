// The page-wide signed-in flag shared by the session gate and the router, and the channel on
// which the fetch wrapper tells the application that the device is signed out.

let signedIn = false;

/** True once the session gate found a native session; false at page load. */
export function isSignedIn(): boolean {
  return signedIn;
}

export function setSignedInFlag(value: boolean): void {
  signedIn = value;
}

/** Made once by the entry script, before the application exists, and handed to both ends. */
export interface SignedOutChannel {
  /** The returned function takes the listener back. */
  subscribe(listener: () => void): () => void;
  // May run several times when several requests find the device signed out together.
  notify(): void;
}

export function createSignedOutChannel(): SignedOutChannel {
  const listeners = new Set<() => void>();
  return {
    subscribe(listener) {
      // A wrapper of its own, so the same function subscribed twice is taken back once each.
      const entry = () => listener();
      listeners.add(entry);
      return () => void listeners.delete(entry);
    },
    notify() {
      for (const listener of [...listeners]) listener();
    },
  };
}
