/*
 * Plays a pooled copy of an effect at a given place. The template itself selects the copies, so
 * stopping them takes the same template they were spawned from.
 */
#include "game/gameplay/ParticlesEffectsManager.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "game/framework/DynamicPoolSO.h"

namespace game {

void ParticlesEffectsManager::SpawnParticles(engine::ParticleSystem* effectTemplate, engine::Vector3 pos,
                                             engine::Transform* parent) {
    if (!effectTemplate) {
        engine::Log::Error("SpawnParticles: no effect template or no pool");
        return;
    }
    if (!parent) parent = &poolHolder.transform();
    engine::ParticleSystem& effect =
        dynamicPoolSO.GetObjectFromPool(*effectTemplate, parent, EFFECT_POOL_LIMIT);
    effect.gameObject().transform().SetPosition(pos);
    // A reused copy may still hold particles from its last run, so it is emptied before it plays
    // again.
    effect.Stop();
    effect.Clear();
    effect.Play();
}

void ParticlesEffectsManager::StopParticles(engine::ParticleSystem* effectTemplate) {
    if (!effectTemplate) return;
    dynamicPoolSO.ReturnAllObjectsToPool(*effectTemplate);
}

}  // namespace game
