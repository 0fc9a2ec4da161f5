target_sources(qv_client PRIVATE
)
