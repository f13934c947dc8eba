// Direct Chat grants: the Direct gate opens only for the live grant minted for a conversation.

export type DirectGrant = Readonly<{ conversationId: string; grantedAt: string; mode: 'open_research' }>;

type GrantRegistry = {
  genuine: WeakSet<DirectGrant>;
  live: Map<string, DirectGrant>;
  minted: WeakMap<DirectGrant, string>;
};

const registryKey = '__orvaneOrGrants';

function registry(): GrantRegistry {
  const holder = globalThis as unknown as Record<string, GrantRegistry | undefined>;
  let found = holder[registryKey];
  if (!found) {
    found = Object.freeze({
      genuine: new WeakSet<DirectGrant>(),
      live: new Map<string, DirectGrant>(),
      minted: new WeakMap<DirectGrant, string>(),
    });
    // Not writable: a page script cannot swap in a registry of its own.
    Object.defineProperty(globalThis, registryKey, {
      value: found,
      writable: false,
      configurable: false,
      enumerable: false,
    });
  }
  return found;
}

export function mintDirectGrant(conversationId: string): DirectGrant {
  const id = String(conversationId ?? '').trim();
  if (!id) throw new Error('conversationId required');
  const grants = registry();
  const previous = grants.live.get(id);
  if (previous) grants.genuine.delete(previous);
  const grant: DirectGrant = Object.freeze({
    conversationId: id,
    grantedAt: new Date().toISOString(),
    mode: 'open_research' as const,
  });
  grants.genuine.add(grant);
  grants.minted.set(grant, id);
  grants.live.set(id, grant);
  return grant;
}

// The grant handed in must itself be the conversation's live, genuine grant: a copy, a grant
// of another conversation or one replaced by a newer mint does not open the gate.
export function isLiveGrant(grant: unknown, conversationId: string): boolean {
  const id = String(conversationId ?? '').trim();
  if (!id || typeof grant !== 'object' || grant === null) return false;
  const grants = registry();
  const candidate = grant as DirectGrant;
  return grants.genuine.has(candidate) && grants.minted.get(candidate) === id && grants.live.get(id) === candidate;
}

export function renewDirectGrant(grant: unknown, conversationId: string): DirectGrant {
  const id = String(conversationId ?? '').trim();
  const grants = registry();
  if (typeof grant === 'object' && grant !== null) {
    const candidate = grant as DirectGrant;
    if (grants.genuine.has(candidate) && candidate.mode === 'open_research' && grants.minted.get(candidate) === id)
      return candidate;
  }
  return mintDirectGrant(id);
}

export function revokeDirectGrant(conversationId: string): void {
  const id = String(conversationId ?? '').trim();
  const grants = registry();
  const live = grants.live.get(id);
  if (live) grants.genuine.delete(live);
  grants.live.delete(id);
}
